#ifndef APP_SETTINGS_H
#define APP_SETTINGS_H

// The installer settings record `stg`, shared by the wizard and the engine;
// the HTTP client reads its beta opt-in. Filled by the wizard and the engine.
// Tile grids are indexed [longitude index 0..35][latitude index 0..17], each
// tile 10 by 10 degrees: index = (degrees + 180) / 10 and (degrees + 90) / 10.

enum { k_tiles_lon = 36, k_tiles_lat = 18 };

struct stg_class {
	int os;		// 0 all, 1 Macintosh, 2 Windows, 3 Linux
	int server_idx; // chosen download server in server_list
	int wanted[k_tiles_lon][k_tiles_lat];
	int offered[k_tiles_lon][k_tiles_lat];
	int get_beta;	    // beta opt-in
	int send_analytics; // usage-data opt-in
	float download_kb;  // compressed size of the files to download (1000 bytes)
	float install_kb;   // their installed size
	int files_to_get;
	int files_to_delete;
};

extern stg_class stg;

#endif
