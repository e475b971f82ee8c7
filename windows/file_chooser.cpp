// The file chooser. Its title is its mode: "VORIX:Open File" reads the chosen CSP file into
// the network; the two save titles write a picture or the solution (save_file.cpp); any other
// title makes the chosen file the report file. Every path it handles
// fits the 256-byte buffers of file_paths.h or gets the "could not open" notice.
#include "windows/file_chooser.h"

#include "windows/application.h"
#include "windows/save_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/vorix.h"
#include "windows/bitmaps/cspbm.h"
#include "windows/bitmaps/dirbm.h"
#include "windows/bitmaps/filebm.h"
#include "windows/bitmaps/iconfile.h"
#include "windows/bitmaps/updirbm.h"
#include "support/file_paths.h"
#include "toolkit/toolkit.h"

namespace {

const char* const open_title = "VORIX:Open File";
const char* const report_title = "VORIX:Set Report Filename";
// The OK button says what it does: "Open", "Set Report File", or "OK" in any other mode.
const char* const open_ok_label = "Open";
const char* const report_ok_label = "Set Report File";

const char* ok_label_for(const std::string& title) {
    if (title == open_title) return open_ok_label;
    if (title == report_title) return report_ok_label;
    if (is_save_chooser_title(title)) return "Save";
    return "OK";
}

const unsigned char* glyph_bits(const char* entry) {
    switch (glyph_for(entry)) {
    case RowGlyph::Directory:
        return dirbm_bits;
    case RowGlyph::ParentDirectory:
        return updirbm_bits;
    case RowGlyph::Csp:
        return cspbm_bits;
    default:
        return filebm_bits;
    }
}

// What the chooser is used for; each purpose keeps the folder it last listed.
std::string chooser_purpose(const std::string& title) {
    if (title == report_title) return "reports";
    if (is_save_chooser_title(title)) return "pictures and solutions";
    return "problems";
}

// "VORIX V1.0 - queens8.csp, dir: /home/u/CSPFiles": the file's name and its folder, the same
// however the file was opened (chosen, typed with a folder, named on the command line).
std::string problem_title(const char* path, const std::string& listed) {
    const char* slash = std::strrchr(path, '/');
    const std::string name = slash ? slash + 1 : path;
    const std::string folder = slash ? std::string(path, slash == path ? 1 : slash - path) : listed;
    return "VORIX V1.0 - " + name + ", dir: " + folder;
}

bool is_directory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

// What a chosen file is used for in the application: a problem opened, the report file set.

void VorixApp::could_not_open(const char* path, const char* reason) {
    // A long path is cut at its end, the line kept within the chooser's bound.
    const std::string text = (std::string("could not open ") + path).substr(0, PATH_BUFFER - 1);
    if (refused_to_caller(text, reason)) return;
    show_error_notice(text.c_str(), reason);
}

void VorixApp::open_csp_file(const char* path, const char* /*name as typed*/) {
    const int was_loaded = network->loaded;
    std::string error;
    if (!load_problem_file(path, error)) {
        could_not_open(path, error.c_str());
        // A failed read has released the problem that was loaded before.
        if (was_loaded && !network->loaded) forget_problem();
        return;
    }
    std::snprintf(network->csp_name, sizeof network->csp_name, "%s", path);
    problem_opened();
    const bool no_solution = use_start_plan();
    // The new problem's nodes start without lines: a ticked Connections box draws them.
    if (SHOW_CONNECTIONS) network->set_show_connections();
    // A new problem opens fitted to the window, whatever the zoom of the one before.
    main_view.fit();
    main_view_changed();
    start_new_run();
    graph_window->repaint_graphcanvas();
    frame->set_title(problem_title(path, chooser->chooser_paths.directory()));
    // A "Saved ..." of the problem before is no news about this one.
    frame->set_footer_left("");
    chooser->fileframe->hide();
    control_bar->activate_buttons();
    remember_opened(path);
    if (no_solution) tell_no_solution();
}

void VorixApp::switch_record_off() {
    pitemrecord->set_value(0, false);
    set_recording(false);
}

void VorixApp::open_report(const char* path) {
    if (!replace_allowed(path)) {
        chooser->fileframe->hide();
        switch_record_off();
        return;
    }
    chooser->fileframe->hide();
    if (!network->open_report_file(path)) {
        could_not_open(path);
        switch_record_off();
        return;
    }
    // The header line is on the disk at once, whether or not a record ever follows it.
    network->report.flush();
}

// The chooser itself.

// A row chosen twice in a row is opened, as if OK were pressed.
void FileChooser::list_notify_proc(const char* text, bool selected) {
    if (!selected) return;
    const bool again = pitemfile->value() == text;
    pitemfile->set_value(text);
    if (again) ok_notify_proc();
}

FileChooser::FileChooser(tk::Frame* owner, Host& app) : host(app) {
    fileframe = new tk::Frame(owner, "");
    filepanel = new tk::Panel(*fileframe);
    pitemdir = new tk::TextField(*filepanel, "Directory:", 30);
    pitemdir->set_help("vorix:Directory");
    // The directory changes through the list and the Filename field, never by typing here.
    pitemdir->set_read_only(true);
    filepanel->new_row();
    pitemfile = new tk::TextField(*filepanel, "Filename:", 30);
    pitemfile->set_help("vorix:Filename");
    pitemfile->set_return_action([this] { ok_notify_proc(); });
    filepanel->new_row();
    pitemfilter = new tk::DropDown(*filepanel, "Show:", filter_names(),
                                   [this](int) { setcwd(chooser_paths.directory().c_str()); });
    pitemfilter->set_help("vorix:Show");
    filepanel->new_row();
    list_panel_item = new tk::ScrollList(
        *filepanel, "files:", 10, 250,
        [this](const std::string& text, bool selected) {
            list_notify_proc(text.c_str(), selected);
        },
        tk::ScrollList::RowKind::text_and_glyph);
    filepanel->new_row();
    // Made with its longer label, so that it is wide enough for both.
    chooser_ok = new tk::Button(*filepanel, report_ok_label, [this] { ok_notify_proc(); });
    chooser_ok->set_help("vorix:OK");
    tk::Button* cancel = new tk::Button(*filepanel, "Cancel", [this] { cancel_notify_proc(); });
    cancel->set_help("vorix:Cancel");
    fileframe->set_icon(iconfile_bits);
    // Leaving the chooser through the window manager is leaving it without a file: Cancel.
    fileframe->on_close([this] { cancel_notify_proc(); });
    fileframe->close_on_escape(true);

    // A working directory too long for the chooser leaves it empty.
    char cwd[PATH_BUFFER];
    chooser_paths.set_directory(getcwd(cwd, sizeof cwd) ? cwd : "");
    std::string start = chooser_paths.directory();
    if (DIR* cspfiles = opendir("CSPFiles")) {
        closedir(cspfiles);
        if (const auto path = chooser_paths.absolute("CSPFiles/")) start = *path;
    }
    setcwd(start.c_str());
    filepanel->fit();
    // A larger chooser lists more entries: the list takes the room, OK and Cancel stay below.
    filepanel->set_growing(list_panel_item);
    fileframe->set_stretching(filepanel);
    fileframe->fit();
}

void FileChooser::clear_file_panel() {
    pitemfile->take_caret();
    list_panel_item->select(-1);
    pitemdir->set_value(chooser_paths.directory());
    pitemfile->set_value("");
}

int FileChooser::setcwd(const char* path) {
    fileframe->set_busy(true);
    std::vector<std::string> entries;
    if (std::strlen(path) >= static_cast<size_t>(PATH_BUFFER) || !list_directory(path, entries)) {
        fileframe->set_busy(false);
        host.could_not_open(path);
        return 0;
    }
    const int filter = active_filter();
    if (filter != 0)
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [filter](const std::string& entry) {
                                         return !passes_filter(entry, filter);
                                     }),
                      entries.end());
    chooser_paths.set_directory(path);
    pitemdir->set_value(chooser_paths.directory());
    chooser_folders[chooser_purpose(fileframe->title())] = chooser_paths.directory();
    const int n = static_cast<int>(entries.size());
    for (int row = list_panel_item->count() - 1; row >= n; --row)
        list_panel_item->remove(row);
    for (int row = 0; row < n; ++row) {
        list_panel_item->set_row(row, entries[row]);
        list_panel_item->set_glyph(row, glyph_bits(entries[row].c_str()));
    }
    fileframe->set_busy(false);
    return n;
}

void FileChooser::ok_notify_proc() {
    const std::string typed = pitemfile->value();
    pitemfile->set_value("");
    char name[PATH_BUFFER];
    if (!copy_path(name, typed)) {
        host.could_not_open(typed.c_str());
        return;
    }
    bool too_long = false;
    const std::optional<std::string> normalised = chooser_paths.absolute(name, &too_long);
    if (!normalised) {
        if (too_long) host.could_not_open(name);
        return;
    }
    char path[PATH_BUFFER];
    copy_path(path, *normalised);
    if (is_directory(path)) {
        setcwd(path);
        return;
    }
    if (const char* slash = std::strrchr(path, '/')) {
        // The file's directory; for a file in the root that is "/" itself.
        const std::string directory(path, slash == path ? 1 : slash - path);
        if (is_directory(directory.c_str())) setcwd(directory.c_str());
    }
    if (fileframe->title() == open_title)
        host.open_csp_file(path, name);
    else if (chooser_saves())
        host.save_chosen_file(path);
    else
        host.open_report(path);
}

const std::vector<std::string>& FileChooser::filter_names() {
    static const std::vector<std::string> names = {
        "All Files",   "CSP (.csp)", "DIMACS (.cnf)", "FlatZinc (.fzn)", "MiniZinc (.mzn, .dzn)",
        "XCSP3 (.xml)"};
    return names;
}

bool FileChooser::passes_filter(const std::string& entry, int filter) {
    static const std::vector<std::vector<std::string>> endings = {
        {}, {".csp"}, {".cnf", ".dimacs"}, {".fzn"}, {".mzn", ".dzn"}, {".xml"}};
    if (filter <= 0 || filter >= static_cast<int>(endings.size())) return true;
    if (!entry.empty() && entry.back() == '/') return true; // folders, "../" too
    for (const std::string& ending : endings[filter])
        if (entry.size() > ending.size() &&
            entry.compare(entry.size() - ending.size(), ending.size(), ending) == 0)
            return true;
    return false;
}

int FileChooser::active_filter() const {
    if (!pitemfilter || fileframe->title() != open_title) return 0;
    return pitemfilter->value();
}

void FileChooser::set_chooser_mode(const char* title) {
    const bool filter_changes =
        (fileframe->title() == open_title) != (std::string(title) == open_title) &&
        pitemfilter->value() != 0;
    fileframe->set_title(title);
    pitemfilter->set_active(fileframe->title() == open_title);
    chooser_ok->set_label(ok_label_for(fileframe->title()));
    // Back to the folder of this purpose; a purpose not used yet starts where the chooser is
    // (a folder gone since keeps the listing as it is).
    const auto known = chooser_folders.find(chooser_purpose(title));
    if (known != chooser_folders.end() && known->second != chooser_paths.directory() &&
        is_directory(known->second.c_str()))
        setcwd(known->second.c_str());
    else if (filter_changes)
        setcwd(chooser_paths.directory().c_str()); // listed again with or without the filter
    pitemdir->set_value(chooser_paths.directory());
}

void FileChooser::cancel_notify_proc() {
    fileframe->hide();
    if (fileframe->title() != open_title && !chooser_saves()) host.switch_record_off();
}

void FileChooser::show_file_chooser(const char* title) {
    clear_file_panel();
    set_chooser_mode(title);
    fileframe->show();
}

bool FileChooser::chooser_saves() const {
    const std::string title = fileframe->title();
    return is_save_chooser_title(title);
}
