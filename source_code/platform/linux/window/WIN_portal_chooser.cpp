// The desktop portal's folder chooser: org.freedesktop.portal.FileChooser on
// the session bus, the desktop's own dialog (GNOME's, KDE's, ...). One call
// to OpenFile asks for a folder; the answer comes later as the Response
// signal of the request object the call names. A private connection of our
// own is opened for it and closed again, so nothing here depends on, or
// disturbs, any other user of the bus in this process.
//
// No bus is started for us: without a session bus's address (or the user
// bus socket systemd makes) the portal counts as absent.

#include <cstdlib>
#include <cstring>
#include <dbus/dbus.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/linux/window/WIN_sdl_internal.h"

namespace {

const char* const k_portal_name = "org.freedesktop.portal.Desktop";
const char* const k_portal_path = "/org/freedesktop/portal/desktop";
const char* const k_request_interface = "org.freedesktop.portal.Request";
// Long enough for the bus to start the portal and its desktop's backend.
const int k_call_timeout_ms = 30000;

std::string session_bus_address()
{
	const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
	if (address && *address)
		return address;
	const char* run = getenv("XDG_RUNTIME_DIR");
	if (!run || !*run)
		return std::string();
	const std::string socket = std::string(run) + "/bus";
	struct stat st;
	if (stat(socket.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode))
		return std::string();
	char* escaped = dbus_address_escape_value(socket.c_str());
	if (!escaped)
		return std::string();
	const std::string out = std::string("unix:path=") + escaped;
	dbus_free(escaped);
	return out;
}

// A private connection, closed and released with its owner.
struct bus_connection {
	DBusConnection* c = nullptr;
	~bus_connection()
	{
		if (c) {
			dbus_connection_close(c);
			dbus_connection_unref(c);
		}
	}
};

struct bus_error {
	DBusError e;
	bus_error() { dbus_error_init(&e); }
	~bus_error() { dbus_error_free(&e); }
	bool set() const { return dbus_error_is_set(&e); }
	std::string text() const { return std::string(e.name ? e.name : "") + ": " + (e.message ? e.message : ""); }
};

// libdbus ends the process on a string that is not UTF-8: such texts are
// left out.
bool utf8(const std::string& s)
{
	return dbus_validate_utf8(s.c_str(), nullptr);
}

void add_option(DBusMessageIter* dict, const char* key, int type, const char* signature, const void* value)
{
	DBusMessageIter entry, variant;
	dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
	dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
	dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant);
	dbus_message_iter_append_basic(&variant, type, value);
	dbus_message_iter_close_container(&entry, &variant);
	dbus_message_iter_close_container(dict, &entry);
}

// A path as bytes with its terminating NUL (the portal's "ay" paths).
void add_path_option(DBusMessageIter* dict, const char* key, const std::string& path)
{
	DBusMessageIter entry, variant, bytes;
	dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
	dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
	dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "ay", &variant);
	dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "y", &bytes);
	const char* data = path.c_str();
	dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &data, int(path.size() + 1));
	dbus_message_iter_close_container(&variant, &bytes);
	dbus_message_iter_close_container(&entry, &variant);
	dbus_message_iter_close_container(dict, &entry);
}

DBusMessage* open_file_call(const std::string& parent_window, const std::string& title, const std::string& prompt,
			    const char* initial, const std::string& token)
{
	DBusMessage* call = dbus_message_new_method_call(k_portal_name, k_portal_path,
							 "org.freedesktop.portal.FileChooser", "OpenFile");
	if (!call)
		return nullptr;
	DBusMessageIter args, options;
	dbus_message_iter_init_append(call, &args);
	const char* parent = parent_window.c_str();
	const char* t = utf8(title) ? title.c_str() : "";
	dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
	dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &t);
	dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &options);
	const char* tok = token.c_str();
	add_option(&options, "handle_token", DBUS_TYPE_STRING, "s", &tok);
	const dbus_bool_t yes = TRUE;
	add_option(&options, "modal", DBUS_TYPE_BOOLEAN, "b", &yes);
	add_option(&options, "directory", DBUS_TYPE_BOOLEAN, "b", &yes);
	if (!prompt.empty() && utf8(prompt)) {
		const char* p = prompt.c_str();
		add_option(&options, "accept_label", DBUS_TYPE_STRING, "s", &p);
	}
	// Portals of version 4 and later start there; older ones ignore it.
	if (initial && initial[0] == '/')
		add_path_option(&options, "current_folder", initial);
	dbus_message_iter_close_container(&args, &options);
	return call;
}

// What the filter saw: the requests' answers and whether the portal left
// the bus.
struct portal_watch {
	struct response {
		std::string path;
		dbus_uint32_t code = 2;
		std::string uri; // the first of "uris"
	};
	std::vector<response> responses;
	bool portal_gone = false;
};

std::string first_uri(DBusMessageIter* results)
{
	for (; dbus_message_iter_get_arg_type(results) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(results)) {
		DBusMessageIter entry, value, uris;
		dbus_message_iter_recurse(results, &entry);
		const char* key = nullptr;
		if (dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_STRING)
			continue;
		dbus_message_iter_get_basic(&entry, &key);
		if (strcmp(key, "uris") != 0 || !dbus_message_iter_next(&entry) ||
		    dbus_message_iter_get_arg_type(&entry) != DBUS_TYPE_VARIANT)
			continue;
		dbus_message_iter_recurse(&entry, &value);
		if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_ARRAY ||
		    dbus_message_iter_get_element_type(&value) != DBUS_TYPE_STRING)
			continue;
		dbus_message_iter_recurse(&value, &uris);
		if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING)
			continue;
		const char* uri = nullptr;
		dbus_message_iter_get_basic(&uris, &uri);
		return uri;
	}
	return std::string();
}

DBusHandlerResult watch_filter(DBusConnection*, DBusMessage* m, void* data)
{
	auto* watch = static_cast<portal_watch*>(data);
	if (dbus_message_is_signal(m, k_request_interface, "Response")) {
		portal_watch::response r;
		r.path = dbus_message_get_path(m) ? dbus_message_get_path(m) : "";
		DBusMessageIter args, results;
		if (dbus_message_iter_init(m, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32) {
			dbus_message_iter_get_basic(&args, &r.code);
			if (dbus_message_iter_next(&args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
				dbus_message_iter_recurse(&args, &results);
				r.uri = first_uri(&results);
			}
		}
		watch->responses.push_back(r);
	} else if (dbus_message_is_signal(m, DBUS_INTERFACE_DBUS, "NameOwnerChanged")) {
		const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
		if (dbus_message_get_args(m, nullptr, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &old_owner,
					  DBUS_TYPE_STRING, &new_owner, DBUS_TYPE_INVALID) &&
		    strcmp(name, k_portal_name) == 0 && !*new_owner)
			watch->portal_gone = true;
	}
	return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

int hex_digit(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}

// The path of a local file URI ("file:///a%20b" or "file://localhost/a");
// empty for any other.
std::string local_path_of(const std::string& uri)
{
	std::string rest;
	if (uri.rfind("file:///", 0) == 0)
		rest = uri.substr(7);
	else if (uri.rfind("file://localhost/", 0) == 0)
		rest = uri.substr(16);
	else
		return std::string();
	std::string path;
	for (size_t i = 0; i < rest.size(); ++i) {
		if (rest[i] == '%' && i + 2 < rest.size() && hex_digit(rest[i + 1]) >= 0 &&
		    hex_digit(rest[i + 2]) >= 0) {
			path += char(hex_digit(rest[i + 1]) * 16 + hex_digit(rest[i + 2]));
			i += 2;
		} else {
			path += rest[i];
		}
	}
	return path;
}

} // namespace

WIN_chooser_outcome WIN_portal_pick_folder(const std::string& parent_window, const std::string& title,
					   const std::string& prompt, const char* initial,
					   const std::function<void()>& while_waiting, std::string& picked,
					   std::string& why_not)
{
	const std::string address = session_bus_address();
	if (address.empty()) {
		why_not = "no session bus";
		return WIN_chooser_outcome::unavailable;
	}
	bus_error err;
	bus_connection bus;
	bus.c = dbus_connection_open_private(address.c_str(), &err.e);
	if (!bus.c || !dbus_bus_register(bus.c, &err.e)) {
		why_not = "session bus: " + err.text();
		return WIN_chooser_outcome::unavailable;
	}
	dbus_connection_set_exit_on_disconnect(bus.c, FALSE);

	// The request object the portal makes for the call is named from our
	// name on the bus and our token; its Response is watched for before the
	// call, so it cannot come unseen.
	static unsigned s_requests = 0;
	const std::string token = "aviorel_" + std::to_string(getpid()) + "_" + std::to_string(++s_requests);
	std::string sender = dbus_bus_get_unique_name(bus.c);
	sender.erase(0, 1);
	for (char& c : sender)
		if (c == '.')
			c = '_';
	std::string handle = std::string(k_portal_path) + "/request/" + sender + "/" + token;
	portal_watch watch;
	dbus_connection_add_filter(bus.c, watch_filter, &watch, nullptr);
	dbus_bus_add_match(bus.c, "type='signal',interface='org.freedesktop.portal.Request',member='Response'",
			   nullptr);
	dbus_bus_add_match(bus.c,
			   "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='"
			   "org.freedesktop.portal.Desktop'",
			   nullptr);

	DBusMessage* call = open_file_call(parent_window, title, prompt, initial, token);
	DBusPendingCall* pending = nullptr;
	if (!call || !dbus_connection_send_with_reply(bus.c, call, &pending, k_call_timeout_ms) || !pending) {
		if (call)
			dbus_message_unref(call);
		why_not = "the portal could not be called";
		dbus_connection_remove_filter(bus.c, watch_filter, &watch);
		return WIN_chooser_outcome::unavailable;
	}
	dbus_message_unref(call);
	while (!dbus_pending_call_get_completed(pending) && dbus_connection_read_write_dispatch(bus.c, 20))
		while_waiting();
	DBusMessage* reply = dbus_pending_call_steal_reply(pending);
	dbus_pending_call_unref(pending);
	if (!reply || dbus_set_error_from_message(&err.e, reply)) {
		// No portal, or one without a file chooser for this desktop.
		why_not = reply ? "desktop portal: " + err.text() : "desktop portal: no answer";
		if (reply)
			dbus_message_unref(reply);
		dbus_connection_remove_filter(bus.c, watch_filter, &watch);
		return WIN_chooser_outcome::unavailable;
	}
	const char* returned = nullptr;
	if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &returned, DBUS_TYPE_INVALID) && returned)
		handle = returned; // portals older than the token name it otherwise
	dbus_message_unref(reply);

	const portal_watch::response* answer = nullptr;
	while (!answer) {
		for (const portal_watch::response& r : watch.responses)
			if (r.path == handle)
				answer = &r;
		if (answer)
			break;
		if (watch.portal_gone || !dbus_connection_read_write_dispatch(bus.c, 20)) {
			why_not = "desktop portal: left the bus before answering";
			dbus_connection_remove_filter(bus.c, watch_filter, &watch);
			return WIN_chooser_outcome::cancelled;
		}
		while_waiting();
	}
	// 0: chosen; 1: cancelled by the user; 2: ended another way.
	picked = answer->code == 0 ? local_path_of(answer->uri) : std::string();
	dbus_connection_remove_filter(bus.c, watch_filter, &watch);
	return answer->code == 0 ? WIN_chooser_outcome::picked : WIN_chooser_outcome::cancelled;
}
