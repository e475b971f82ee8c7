// SPDX-License-Identifier: MIT
// A PNG file made, encoded and written on a thread of its own, so that the windows keep drawing
// while a large picture is read back and compressed. The file is one opened beside its target
// and renamed into place only when every byte is written, so a picture is whole or not there.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "display/png_file.h"
#include "support/output_file.h"

class PngWriteJob {
  public:
    PngWriteJob() = default;
    ~PngWriteJob(); // waits for a picture still being written: it is finished, not cut short
    PngWriteJob(const PngWriteJob&) = delete;
    PngWriteJob& operator=(const PngWriteJob&) = delete;

    // What the thread encodes: it fills the image, or gives false with the reason.
    using PictureSource = std::function<bool(RgbImage& image, std::string& error)>;

    // Makes the picture with `source` on a new thread, encodes it onto `file` (open) and
    // commits it; false, doing nothing, while an earlier picture is still busy. One picture
    // at a time. `name` is the file's name as the user gave it, for what is said about it;
    // `release_source` runs on the collecting thread once the thread is done with the source.
    bool start(PictureSource source, std::unique_ptr<OutputFile> file, std::string name,
               std::function<void()> release_source = {});
    // Started and not yet collected.
    bool busy() const { return thread_.joinable(); }
    // The thread is done: collect() returns at once.
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // Waits for the thread; true when the file is in place, else false with the reason. The
    // job is free for the next picture afterwards.
    bool collect(std::string& error);
    // The file's name as given to start.
    const std::string& name() const { return name_; }

  private:
    std::thread thread_;
    std::atomic<bool> finished_{false};
    bool written_ = false; // set by the thread before finished_
    std::string error_;    // likewise
    std::string name_;
    std::function<void()> release_source_;
};
