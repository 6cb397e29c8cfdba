#pragma once

// What every end-to-end test starts from: the demo books on a backend (TDemoBook), the host's
// settings in the book's folder, an operator logged in and the business window made through
// the export on an account book, in cwqq-host's order; message boxes and dialogs recorded.
//
//   class ListEndToEnd : public TE2eFixture, public testing::WithParamInterface<TBackend>
//   {
//   protected:
//       void SetUp() override { Start(GetParam()); } // zhangsan, the window on book 1
//   };
//   TEST_P(ListEndToEnd, AnAddedRecordIsShown)
//   {
//       auto *list = Select<TvyGzlsList>(2002);
//       ... Window()->btnAdd, FModals.Queue(...), FBoxes.Last(), LogIn("lisi") ...
//   }
//   CWQQ_INSTANTIATE_E2E_BACKENDS(ListEndToEnd);
//
// Start(GetParam(), {.User = "lisi"}), {.Book = NoBook}, {.Window = false} or {.User = {}}
// (nobody logged in: the test calls LogIn and OpenBusinessWindow itself) start elsewhere; a
// SetUp that goes on after Start returns when it gives false (skipped or failed). A suite on
// SQLite only derives from TE2eFixture alone and starts with Start(TBackend::SQLite).

#include "DemoBook.h"

#include "Base_ListFrame.h"
#include "MessageBoxRecorder.h"
#include "ModalScript.h"
#include "THostSession.h"
#include "TMainWindow.h"
#include "vyCwqqywFrm.h"

#include <gtest/gtest.h>

#include <memory>

class TE2eFixture : public testing::Test
{
protected:
    struct TStart
    {
        QString User = QStringLiteral("zhangsan"); // empty: nobody logged in, no window
        bool Window = true;                        // else only the host registered
        int Book = 1;                              // see OpenBusinessWindow
    };
    static constexpr int NoBook = 0;
    static constexpr int HostsBook = -1;

    // False when the test is skipped (the backend cannot be had here) or the set-up failed.
    bool Start(TBackend backend);
    bool Start(TBackend backend, const TStart &start);

    void LogIn(const QString &user);
    // The host registered and its main window made, not shown, without the business window.
    void OpenMainWindow();
    // And the business window made through the export and shown, on book: a number chosen
    // afterwards, HostsBook chosen before as cwqq-host starts, or NoBook.
    void OpenBusinessWindow(int book);

    TfrmCwqqyw *Window() const;
    // The tree's node of the category made current; the list it shows.
    TBaseListFrame *SelectCategory(int categoryId);
    template <typename TList> TList *Select(int categoryId) { return dynamic_cast<TList *>(SelectCategory(categoryId)); }

    TDemoBook FBook; // goes last: after the sessions on it
    THostSession FSession;
    TestKit::MessageBoxRecorder FBoxes;
    TestKit::ModalScript FModals;
    std::unique_ptr<TMainWindow> FMain; // goes first: the window before the host is unregistered

private:
    void Prepare(TBackend backend, const TStart &start);
};
