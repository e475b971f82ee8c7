// A message: static text, or a one-bit image, on a panel.
#pragma once

#include "toolkit/item.h"

#include <memory>
#include <string>

class Fl_Bitmap;
class Fl_Box;

namespace tk {

class Message : public Item {
  public:
    // Building:
    Message(Panel& panel, const std::string& text);
    Message(Panel& panel, const unsigned char* bits, int width, int height);
    ~Message() override;

    // Text: the item grows or shrinks to the new text (fit the panel afterwards).
    void set_text(const std::string& text);
    std::string text() const;

  private:
    Fl_Box* box_;                      // shows the text or the image
    std::unique_ptr<Fl_Bitmap> image_; // the image of an image message
};

} // namespace tk
