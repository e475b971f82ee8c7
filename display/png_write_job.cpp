// SPDX-License-Identifier: MIT
#include "display/png_write_job.h"

#include <utility>

PngWriteJob::~PngWriteJob() {
    std::string ignored;
    // Destroying a thread that is still joinable would terminate the program, so it is joined
    // through collect and its error text dropped.
    if (busy()) collect(ignored);
}

bool PngWriteJob::start(PictureSource source, std::unique_ptr<OutputFile> file, std::string name,
                        std::function<void()> release_source) {
    if (busy()) return false;
    // No worker exists yet, so these fields can be reset without synchronisation; creating the
    // thread makes the values visible to it.
    finished_.store(false, std::memory_order_relaxed);
    written_ = false;
    error_.clear();
    name_ = std::move(name);
    release_source_ = std::move(release_source);
    thread_ = std::thread([this, source = std::move(source), file = std::move(file)] {
        RgbImage image;
        std::string error;
        bool written = source(image, error) && write_png(file->stream(), image, error);
        if (!written) {
            file->abandon();
        } else if (!file->commit()) {
            written = false;
            error = file->error_text();
        }
        written_ = written;
        error_ = std::move(error);
        // Stored last with release order, so whoever sees true through finished() also sees the
        // result fields.
        finished_.store(true, std::memory_order_release);
    });
    return true;
}

bool PngWriteJob::collect(std::string& error) {
    if (!busy()) {
        error = "no picture is being written";
        return false;
    }
    thread_.join();
    // Runs only after the join, when the worker can no longer be using the source.
    if (release_source_) release_source_();
    release_source_ = nullptr;
    error = error_;
    return written_;
}
