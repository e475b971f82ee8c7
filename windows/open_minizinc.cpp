// SPDX-License-Identifier: MIT
#include "windows/open_minizinc.h"
// before X11's headers, whose macros clash with its names
#include "windows/open_flatzinc.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/vorix.h"
#include "support/minizinc_flattening.h"
#include "toolkit/toolkit.h"
#include "windows/application.h"

namespace {

bool ends_with(const std::string& text, const char* end) {
    const std::size_t n = std::strlen(end);
    return text.size() > n && text.compare(text.size() - n, n, end) == 0;
}

bool is_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The .mzn files of a folder, by full path.
std::vector<std::string> models_in(const std::string& folder) {
    std::vector<std::string> found;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir)) {
            const std::string path = (folder == "/" ? "" : folder) + "/" + e->d_name;
            if (ends_with(e->d_name, ".mzn") && is_file(path)) found.push_back(path);
        }
        closedir(dir);
    }
    return found;
}

// Where the solver configurations of this program's installation or build tree are:
// share/minizinc/solvers of its prefix (the program lies in libexec/vorix/), or
// minizinc/solvers of the build (the program lies in windows/).
std::vector<std::string> solver_folders() {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = '\0';
    const std::string bin = folder_of(self);
    return {bin + "/../../share/minizinc/solvers", bin + "/../minizinc/solvers"};
}

// Shown while minizinc flattens the model: the time so far and Cancel.
class FlatteningWindow {
  public:
    FlatteningWindow(const std::string& model, Fl_Window* owner, std::function<void()> cancel) {
        frame_ = new tk::Frame(nullptr, "VORIX:MiniZinc");
        panel_ = new tk::Panel(*frame_);
        text_ = "Flattening " + base_name(model) + " with minizinc";
        line_ = new tk::Message(*panel_, text_ + ": 0 s");
        panel_->new_row();
        new tk::Button(*panel_, "Cancel", cancel);
        frame_->on_close(cancel);
        frame_->close_on_escape(true);
        panel_->fit();
        frame_->fit();
        frame_->set_modal();
        // over the main window, or mid-screen while it is not shown yet (the command line)
        if (owner && owner->shown())
            frame_->position(owner->x() + (owner->w() - frame_->w()) / 2,
                             owner->y() + (owner->h() - frame_->h()) / 2);
        else
            frame_->position((Fl::w() - frame_->w()) / 2, (Fl::h() - frame_->h()) / 2);
    }
    ~FlatteningWindow() {
        frame_->hide();
        tk::destroy_safe(frame_);
    }
    FlatteningWindow(const FlatteningWindow&) = delete;
    FlatteningWindow& operator=(const FlatteningWindow&) = delete;

    void show_seconds(long seconds) {
        line_->set_text(text_ + ": " + std::to_string(seconds) + " s");
        if (!frame_->shown()) frame_->show();
    }

  private:
    tk::Frame* frame_;
    tk::Panel* panel_;
    tk::Message* line_;
    std::string text_;
};

} // namespace

bool is_minizinc_path(const char* path) {
    return ends_with(path, ".mzn") || ends_with(path, ".dzn");
}

bool minizinc_inputs(const std::string& chosen, std::string& model, std::string& data,
                     std::string& error) {
    if (ends_with(chosen, ".mzn")) {
        model = chosen;
        const std::string beside = chosen.substr(0, chosen.size() - 4) + ".dzn";
        data = is_file(beside) ? beside : "";
        return true;
    }
    data = chosen;
    const std::string folder = folder_of(chosen);
    for (const std::string& look : {folder, folder_of(folder)}) {
        const std::vector<std::string> models = models_in(look);
        if (models.size() == 1) {
            model = models[0];
            return true;
        }
        if (models.size() > 1) {
            error = "its folder " + look + " holds " + std::to_string(models.size()) +
                    " models (.mzn): open the model, or name both: vorix MODEL.mzn DATA.dzn";
            return false;
        }
        if (look == "/") break;
    }
    error = "no model (.mzn) in its folder or the one above: open the model, or name both: "
            "vorix MODEL.mzn DATA.dzn";
    return false;
}

bool needs_data(const std::string& minizinc_message) {
    return minizinc_message.find("must be defined") != std::string::npos ||
           minizinc_message.find("did you forget to specify a data file") != std::string::npos;
}

std::string ask_for_data_file(const std::string& model) {
    const std::string title = "VORIX:Data for " + base_name(model);
    const char* chosen =
        fl_file_chooser(title.c_str(), "MiniZinc data (*.dzn)", (folder_of(model) + "/").c_str());
    return chosen ? chosen : "";
}

namespace {

// The output model beside the flattened one: it may be large, but not without bound.
constexpr std::streamoff max_ozn_bytes = std::streamoff(16) << 20;

bool read_output_model(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || size > max_ozn_bytes) return false;
    in.seekg(0);
    text.assign(static_cast<std::size_t>(size), '\0');
    return static_cast<bool>(in.read(text.data(), size));
}

} // namespace

bool VorixApp::flatten_minizinc(const std::string& model, const std::string& data,
                                std::string& fzn_text_path, MiniZincFlattening& flattening,
                                std::string& error) {
    // Big models flatten for minutes; the user may cancel before this bound.
    if (!flattening.start(model, data, solver_folders(), std::chrono::minutes(10))) {
        error = flattening.error();
        return false;
    }
    // Modal from the start: nothing else in the windows can start meanwhile (another open).
    frame->set_busy(true);
    auto window = std::make_unique<FlatteningWindow>(model, frame, [&] { flattening.cancel(); });
    const auto started = std::chrono::steady_clock::now();
    while (flattening.poll() == MiniZincFlattening::State::Running) {
        window->show_seconds(std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::steady_clock::now() - started)
                                 .count());
        Fl::wait(0.1);
    }
    window.reset();
    frame->set_busy(false);
    if (flattening.state() != MiniZincFlattening::State::Done) {
        error = flattening.error();
        return false;
    }
    fzn_text_path = flattening.fzn_path();
    return true;
}

bool VorixApp::open_minizinc(const char* path, std::string& error) {
    std::string model, data;
    if (!command_line_data.empty()) {
        model = path;
        data = command_line_data;
    } else if (!minizinc_inputs(path, model, data, error)) {
        return false;
    }
    auto flattening = std::make_unique<MiniZincFlattening>();
    std::string flat;
    if (!flatten_minizinc(model, data, flat, *flattening, error)) {
        // A model whose parameters come from a data file: ask for one rather than pass on
        // minizinc's "variable `n' must be defined".
        if (!data.empty() || !needs_data(error)) return false;
        data = ask_data_file ? ask_data_file(model) : ask_for_data_file(model);
        if (data.empty()) {
            error = "the model needs a data file (.dzn), and none was chosen";
            return false;
        }
        flattening = std::make_unique<MiniZincFlattening>();
        if (!flatten_minizinc(model, data, flat, *flattening, error)) return false;
    }
    if (open_flatzinc_model(flat.c_str(), error)) {
        flatzinc->minizinc_model = model;
        if (!read_output_model(flattening->ozn_path(), flatzinc->ozn)) flatzinc->ozn.clear();
        return true;
    }
    // the flattened file is a temporary one: the messages name the model instead
    for (std::size_t at = error.find(flat); at != std::string::npos; at = error.find(flat))
        error.replace(at, flat.size(), base_name(model) + " (flattened)");
    return false;
}
