// The whole window toolkit in one include. Each header says what its part offers:
//
//   display.h      the X display, screen depth
//   frame.h        Frame: title, size, show/hide, busy, footer, icon, close action, fit
//   panel.h        Panel: items in rows, fit, F1 spot help, Return/Tab between fields
//   item.h         Item: help key, active state, move (base of every panel item)
//   button.h       Button (text or 48 x 48 image)      menu_button.h  MenuButton
//   choice.h       Choice (exclusive)                  check_boxes.h  CheckBoxes
//   text_field.h   TextField, NumericField             message.h      Message (text, image)
//   slider.h       Slider                              scroll_list.h  ScrollList (glyph rows)
//   canvas.h       Canvas: Xlib repaint and mouse events on a paint window
//   color_map.h    ColorMap: pixel values by colour index
//   fonts.h        core X fonts by family, style and size
//   notice.h       notice_prompt, and a responder for tests
//   timer.h        the interval timer
//   help.h         spot help lookup and window
//   text_window.h  TextWindow: read-only file view, line scrolling
//   bitmap.h       one-bit images from XBM bits
//   main_loop.h    run_main_loop, destroy_safe
//   trace.h        VORIX_TRACE: notices, titles and footers logged for end-to-end tests
//
// A window is built top to bottom; items and canvases add themselves to their panel or frame
// (FLTK owns them, do not delete them), and the frame is fitted last:
//
//   tk::Frame* frame = new tk::Frame(nullptr, "VORIX V1.0", 850, 750);
//   tk::Panel* panel = new tk::Panel(*frame);
//   new tk::MenuButton(*panel, "File", {"Open...", "Close", "Quit"}, menu_notify_proc);
//   panel->fit_height();
//   tk::Canvas* canvas = new tk::Canvas(*frame);     // fills the rest below the panel
//   canvas->set_background(cms.color(0));            // before the first show
//   canvas->on_repaint(repaint_proc);                // (Display*, Window, width, height)
//   frame->fit();
//   return tk::run_main_loop(*frame);
//
// Include <gtest/gtest.h> before these headers in tests: Xlib defines None and Bool as macros.
#pragma once

#include "toolkit/bitmap.h"
#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/check_boxes.h"
#include "toolkit/choice.h"
#include "toolkit/color_map.h"
#include "toolkit/display.h"
#include "toolkit/drop_down.h"
#include "toolkit/fonts.h"
#include "toolkit/frame.h"
#include "toolkit/help.h"
#include "toolkit/item.h"
#include "toolkit/main_loop.h"
#include "toolkit/menu_button.h"
#include "toolkit/message.h"
#include "toolkit/notice.h"
#include "toolkit/panel.h"
#include "toolkit/scroll_list.h"
#include "toolkit/slider.h"
#include "toolkit/text_field.h"
#include "toolkit/text_window.h"
#include "toolkit/timer.h"
#include "toolkit/trace.h"
