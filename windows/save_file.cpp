// The chooser in its two save modes: OK writes the named file through a temporary file beside
// it, after asking before an existing file is replaced; failures are told with the path and
// the reason, and the chooser stays up so that another name can be given.
#include "windows/save_file.h"

#include <sys/stat.h>

#include <FL/Fl.H>

#include <cstring>

#include "support/output_file.h"
#include "windows/application.h"
#include "toolkit/toolkit.h"

const char* const picture_chooser_title = "VORIX:Save Picture File";
const char* const solution_chooser_title = "VORIX:Save Solution File";
const char* const energy_chooser_title = "VORIX:Save Energy File";

bool is_save_chooser_title(const std::string& title) {
    return title == picture_chooser_title || title == solution_chooser_title ||
           title == energy_chooser_title;
}

std::string problem_stem(const char* csp_path) {
    std::string name = csp_path;
    const std::size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

void VorixApp::show_save_chooser(const char* title, const std::string& proposed_name) {
    chooser->show_file_chooser(title);
    chooser->pitemfile->set_value(proposed_name);
}

// A file that was not saved leaves its name in the chooser's field, to be changed or tried
// again. A large picture takes seconds to draw and encode: the chooser goes at once, the
// windows it covered are drawn again and wait under the busy cursor, and the footer says what
// is being written until it says that it was.
void VorixApp::save_chosen_file(const char* path) {
    bool saved = replace_allowed(path);
    if (saved) {
        chooser->fileframe->hide();
        frame->set_footer_left(std::string("Saving ") + path + " ...");
        frame->set_busy(true);
        Fl::check(); // the expose events of what the chooser covered, before the long work
        const std::string title = chooser->fileframe->title();
        saved = title == picture_chooser_title  ? save_picture_dialog->write_picture(path)
                : title == energy_chooser_title ? write_energy(path)
                                                : write_solution(path);
        frame->set_busy(false);
        if (saved && chooser->fileframe->title() == picture_chooser_title)
            return; // its thread says "Saved"
    }
    if (!saved) {
        frame->set_footer_left("");
        chooser->fileframe->show();
        const char* slash = std::strrchr(path, '/');
        chooser->pitemfile->set_value(slash ? slash + 1 : path);
        return;
    }
    frame->set_footer_left(std::string("Saved ") + path);
}

// A name that is taken by a file, a link or anything else is replaced only when the user says
// so; Cancel (the default, also Escape or closing the question) leaves it as it was.
bool VorixApp::replace_allowed(const char* path) {
    struct stat st;
    if (lstat(path, &st) != 0) return true;
    tk::Notice notice;
    notice.lines.push_back(std::string("File ") + path + " exists. Replace it?");
    notice.first_button = "Replace";
    notice.second_button = "Cancel";
    notice.default_button = 2;
    notice.owner = chooser->fileframe;
    return tk::notice_prompt(notice) == 1;
}

bool VorixApp::write_through_temporary(const char* path, const FileWriter& write) {
    const std::string first_line = std::string("could not save ") + path;
    OutputFile file;
    if (!file.open(path)) {
        show_error_notice(first_line.c_str(), file.error_text().c_str());
        return false;
    }
    std::string error;
    if (!write(file.stream(), error)) {
        file.abandon();
        show_error_notice(first_line.c_str(), error.c_str());
        return false;
    }
    if (!file.commit()) {
        show_error_notice(first_line.c_str(), file.error_text().c_str());
        return false;
    }
    return true;
}
