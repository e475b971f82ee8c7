// SPDX-License-Identifier: MIT
// The desktop as a user meets it on a small screen: windows that resize with their contents
// following, nothing left of a closed problem, File > Open Recent, the chooser's file types,
// the manual's page indicator, clickable contents and search, the status line after a
// solution, F1 over a node, Return in Save Picture.
#include "tests/windows/vorix_app.h"

#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Button.H>
#include <X11/Xutil.h>

#include <string>
#include <vector>

using vorix_app::app;
using vorix_app::fixture;
using vorix_app::open_through_chooser;

namespace {

class Desktop : public vorix_app::VorixTest {};

// The size hints a frame gives the window manager: min = max is a window no one can resize.
bool fixed_size(Fl_Window* window) {
    XSizeHints hints{};
    long supplied = 0;
    if (!XGetWMNormalHints(fl_display, fl_xid(window), &hints, &supplied)) return false;
    return (hints.flags & PMinSize) && (hints.flags & PMaxSize) &&
           hints.min_width == hints.max_width && hints.min_height == hints.max_height;
}

// A window given a new size as a window manager gives it (FLTK's resize from the server).
void resize_by_user(tk::Frame* frame, int w, int h) {
    frame->resize(frame->x(), frame->y(), w, h);
    tk::testing::pump(0.1);
}

TEST_F(Desktop, EveryWindowStaysResizableWhateverSizeTheProgramGaveIt) {
    tk::Frame* windows[] = {app->frame,
                            app->control_bar->controlbarframe,
                            app->progress_window->xychartframe,
                            app->chooser->fileframe,
                            app->help_index->indexframe,
                            app->manual_window->manualframe,
                            app->about_window->aboutframe,
                            app->save_picture_dialog->pictureframe};
    for (tk::Frame* window : windows) {
        // fit() and set_size() are what fixed them before
        window->fit();
        tk::testing::show_and_wait(window);
        tk::testing::pump(0.05);
        EXPECT_FALSE(fixed_size(window)) << window->title() << " cannot be resized";
    }
    for (tk::Frame* window : windows)
        if (window != app->frame && window != app->control_bar->controlbarframe &&
            window != app->progress_window->xychartframe)
            window->hide();
}

TEST_F(Desktop, ListsGrowWithTheirWindows) {
    struct Case {
        tk::Frame* frame;
        tk::ScrollList* list;
    };
    const Case cases[] = {{app->help_index->indexframe, app->help_index->index_list},
                          {app->chooser->fileframe, app->chooser->list_panel_item}};
    for (const Case& c : cases) {
        c.frame->fit();
        tk::testing::show_and_wait(c.frame);
        const double rows = c.list->rows_in_view();
        const int list_w = c.list->browser()->w();
        resize_by_user(c.frame, c.frame->w() + 200, c.frame->h() + 200);
        EXPECT_GT(c.list->rows_in_view(), rows + 5) << c.frame->title();
        EXPECT_EQ(c.list->browser()->w(), list_w + 200) << c.frame->title();
        // Whatever lies below the list moved down with it, still inside the window.
        const int list_bottom = c.list->browser()->y() + c.list->browser()->h();
        EXPECT_LE(list_bottom, c.frame->h());
        c.frame->hide();
    }
}

TEST_F(Desktop, ProgressReadOutsTakeOneRowInAWideWindow) {
    tk::Frame* window = app->progress_window->xychartframe;
    window->fit();
    const int two_rows = app->progress_window->xychartpanel->h();
    EXPECT_NE(app->progress_window->pitemcycle->y(), app->progress_window->pitemweights->y());
    resize_by_user(window, 1000, window->h());
    EXPECT_EQ(app->progress_window->pitemcycle->y(), app->progress_window->pitemconstraints->y());
    EXPECT_LT(app->progress_window->xychartpanel->h(), two_rows);
    resize_by_user(window, 400, window->h());
    EXPECT_NE(app->progress_window->pitemcycle->y(), app->progress_window->pitemweights->y());
    window->fit();
}

TEST_F(Desktop, ManualReflowsAndKeepsChaptersOnPageStarts) {
    ManualWindow& manual = *app->manual_window;
    manual.helpsw->load(VORIX_SOURCE_DIR "/data/manual.doc"); // the suite runs in the source tree
    tk::testing::show_and_wait(manual.manualframe);
    manual.show_page(1);
    EXPECT_EQ(manual.page_indicator->text(), "Page 1 of " + std::to_string(manual.page_count()));
    // Narrow: the lines wrap, so the screen has more lines than the text.
    resize_by_user(manual.manualframe, 360, manual.manualframe->h());
    EXPECT_GT(manual.helpsw->display_line_count(), manual.helpsw->text_line_count());
    // Paging down from page 1 reaches page 2 at its first line, however many steps it takes.
    for (int step = 0; step < 20 && manual.page_shown() < 2; ++step)
        manual.manual_next_page();
    EXPECT_EQ(manual.page_shown(), 2);
    EXPECT_EQ(manual.helpsw->text_line_of(manual.helpsw->top_line()), 41);
    EXPECT_EQ(manual.page_indicator->text(), "Page 2 of " + std::to_string(manual.page_count()));
    manual.manualframe->fit();
    manual.manualframe->hide();
}

TEST_F(Desktop, ManualContentsLinesOpenTheirPagesAndFindFindsText) {
    ManualWindow& manual = *app->manual_window;
    manual.helpsw->load(VORIX_SOURCE_DIR "/data/manual.doc");
    manual.show_page(1);
    EXPECT_TRUE(manual.open_contents_line(
        "  3. Windows and controls ............................................   6"));
    EXPECT_EQ(manual.page_shown(), 6);
    EXPECT_EQ(manual.helpsw->text_line_of(manual.helpsw->top_line()), 201);
    EXPECT_FALSE(manual.open_contents_line("VORIX solves CSPs with a connectionist network"));
    manual.show_page(1);
    manual.find_field->set_value("Troubleshooting");
    manual.find_next(); // the contents line first
    manual.find_next(); // then the chapter
    EXPECT_EQ(manual.page_shown(), 25);
    manual.find_field->set_value("no such words anywhere");
    manual.find_next();
    EXPECT_EQ(manual.page_indicator->text(), "\"no such words anywhere\" not found");
}

TEST_F(Desktop, CloseLeavesNothingOfTheProblem) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    app->control_bar->step_network();
    app->zoom_main_view(3);
    ASSERT_GT(app->main_view.zoom(), 1.0);
    ASSERT_FALSE(app->progress_window->pitemenergy->value().empty());
    app->menu_notify_proc("Close");
    EXPECT_EQ(app->progress_window->pitemcycle->value(), "");
    EXPECT_EQ(app->progress_window->pitemenergy->value(), "");
    EXPECT_EQ(app->progress_window->pitemconstraints->value(), "");
    EXPECT_EQ(app->main_view.zoom(), 1.0);
    EXPECT_EQ(app->frame->footer_right().find("Zoom"), std::string::npos);
    // The next problem opens fitted to the window, whatever the zoom before.
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    app->zoom_main_view(2);
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    EXPECT_EQ(app->main_view.zoom(), 1.0);
}

TEST_F(Desktop, SolvedInNCyclesStaysInTheStatusLine) {
    ASSERT_TRUE(open_through_chooser(fixture("no_constraints_solved_at_once.csp")));
    app->control_bar->step_network();
    ASSERT_EQ(app->control_bar->SolFound, 1);
    EXPECT_EQ(app->frame->footer_left(), "Solved in 1 cycle");
    // An inspection line stands in for it while ADJUST is held, then it comes back.
    app->frame->set_footer_left("an inspection line");
    app->event_proc({tk::CanvasEvent::release, tk::MouseButton::adjust, 10, 200});
    EXPECT_EQ(app->frame->footer_left(), "Solved in 1 cycle");
    app->control_bar->restart_network();
    EXPECT_EQ(app->frame->footer_left(), "");
}

TEST_F(Desktop, OpenRecentListsOpenedProblemsNewestFirstAndOpensThem) {
    const std::string first = fixture("ring4_neighbours_differ.csp");
    const std::string second = fixture("no_constraints_solved_at_once.csp");
    ASSERT_TRUE(open_through_chooser(first));
    ASSERT_TRUE(open_through_chooser(second));
    ASSERT_TRUE(open_through_chooser(first));
    const std::vector<std::string> items = app->file->submenu_items("Open Recent");
    ASSERT_GE(items.size(), 2u);
    EXPECT_EQ(items[0], first);
    EXPECT_EQ(items[1], second);
    app->menu_notify_proc("Close");
    // Choosing the second entry opens that problem.
    Fl_Menu_Button* menu = app->file->widget();
    const int at = menu->find_index("Open Recent");
    ASSERT_GE(at, 0);
    menu->picked(&menu->menu()[at + 2]);
    EXPECT_TRUE(app->network->loaded);
    EXPECT_EQ(app->frame->title(),
              "VORIX V1.0 - no_constraints_solved_at_once.csp, dir: " + std::string(TEST_FIXTURES));
}

TEST_F(Desktop, ChooserShowsOneFileTypeWhenAsked) {
    struct Case {
        const char* entry;
        int filter;
        bool listed;
    };
    const Case cases[] = {
        {"queens8.csp", 1, true}, {"queens8.fzn", 1, false}, {"sub/", 1, true},  {"../", 3, true},
        {"model.mzn", 4, true},   {"data.dzn", 4, true},     {"f.cnf", 2, true}, {"f.xml", 5, true},
        {"f.xml", 2, false},      {"anything", 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileChooser::passes_filter(c.entry, c.filter), c.listed)
            << c.entry << " with filter " << c.filter;

    app->menu_notify_proc("Open...");
    app->chooser->setcwd(TEST_FIXTURES);
    const int everything = app->chooser->list_panel_item->count();
    app->chooser->pitemfilter->set_value(1); // CSP
    app->chooser->setcwd(TEST_FIXTURES);
    const int csp_only = app->chooser->list_panel_item->count();
    EXPECT_LT(csp_only, everything);
    for (int row = 0; row < csp_only; ++row) {
        const std::string text = app->chooser->list_panel_item->text(row);
        EXPECT_TRUE(text.back() == '/' || text.find(".csp") != std::string::npos) << text;
    }
    // Naming a report lists every file again.
    app->chooser->set_chooser_mode("VORIX:Set Report Filename");
    EXPECT_EQ(app->chooser->list_panel_item->count(), everything);
    app->chooser->pitemfilter->set_value(0);
    app->chooser->cancel_notify_proc();
    app->switch_record_off();
}

TEST_F(Desktop, F1OverANodeShowsItsKindsHelp) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    tk::testing::pump(0.1);
    bool label = false, constraint = false;
    const int w = app->canvas->w(), h = app->canvas->h();
    for (int y = 2; y < h && !(label && constraint); y += 2)
        for (int x = 2; x < w && !(label && constraint); x += 2) {
            const std::string key = app->help_key_at(x, y);
            label = label || key == "vorix:Label Node";
            constraint = constraint || key == "vorix:Constraint Node";
        }
    EXPECT_TRUE(label);
    EXPECT_TRUE(constraint);
    EXPECT_EQ(app->help_key_at(1, 1), ""); // the frame's corner: the view's own help
}

TEST_F(Desktop, ReturnInSavePictureIsSave) {
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    app->menu_notify_proc("Save Picture...");
    tk::Frame* dialog = app->save_picture_dialog->pictureframe;
    ASSERT_TRUE(dialog->shown());
    tk::testing::dispatch_key(dialog, FL_Enter, "\r");
    EXPECT_TRUE(app->chooser->fileframe->shown());
    EXPECT_NE(app->chooser->fileframe->title(), "VORIX:Open File");
    app->chooser->cancel_notify_proc();
    dialog->hide();
}

} // namespace
