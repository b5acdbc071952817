#include "core/installer/UTL_installer.h"

sim_info_struct sim_info;
UTL_server_info_list server_list;
std::string temp_path;
std::string dest_dir_path;
std::string cmd_line_path;
std::vector<std::string> all_aerocases;
