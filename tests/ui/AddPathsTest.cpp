#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/PathMailbox.h"
#include "settings/ProgramIdentity.h"

#include "support/ImageFixtures.h"
#include "ui/AddPaths.h"
#include "ui/DesktopFixture.h"

namespace tolvane::test {
namespace {

using AddPathsTest = DesktopTest;

// What `tolvane --add ...` puts in the list: folders as the folder import
// adds them, files as the picker adds them, and a warning naming the rest.
TEST_F(AddPathsTest, GivenFilesAndFoldersAreListedAndTheRestNamed) {
    const std::string a = MakePng("loose/a.png");
    MakePng("tree/x.png");
    MakePng("tree/sub/y.png");
    const std::string jpg = (temp / "loose/c.jpg").string();
    WriteImage(jpg, 4, 4, FIF_JPEG);
    const std::string empty = (temp / "loose/empty.png").string();
    WriteFile(empty, "");
    const std::string missing = temp.str() + "nowhere/m.png";

    // A relative path is taken from the current folder.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Q(temp.str() + "loose")));
    AddPathsToList(*window, {"a.png", temp.str() + "tree", missing, jpg, empty, a});
    QDir::setCurrent(before);

    EXPECT_EQ(RowTexts(), QStringList({Q(a), Q(temp.str() + "tree/sub/y.png"), Q(temp.str() + "tree/x.png")}));
    EXPECT_EQ(app.inputs[1].subfolder, "sub/");
    EXPECT_EQ(app.run.outputFolder, temp.str() + "loose/");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              Q("Not added to the list:\n\n" + missing + ": not found\n" + jpg +
                ": not one of the input formats chosen in the preferences\n" + empty + ": empty file"));

    // Nothing to tell when everything was added (or was already there).
    dialogs.messages.clear();
    AddPathsToList(*window, {a});
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_EQ(RowTexts().size(), 3);
}

// Hundreds of files handed over are not all named: the warning stays on the
// screen.
TEST_F(AddPathsTest, ManyPathsNotAddedAreCountedPastTheFirstTen) {
    std::vector<std::string> missing;
    for (int i = 0; i < 250; ++i) missing.push_back(temp.str() + "gone/" + std::to_string(i) + ".png");
    AddPathsToList(*window, missing);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QStringList lines = dialogs.messages[0].text.split('\n');
    ASSERT_EQ(lines.size(), 2 + 10 + 1);
    EXPECT_EQ(lines[2], Q(missing[0] + ": not found"));
    EXPECT_EQ(lines[11], Q(missing[9] + ": not found"));
    EXPECT_EQ(lines[12], "and 240 more");
}

// A later `tolvane --add` while this window is open hands its paths over
// and is told they were taken; they wait while a modal window is open.
TEST_F(AddPathsTest, PathsSentByALaterStartReachTheList) {
    TempDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.str());
    const std::string a = MakePng("sent/a.png");
    const std::string b = MakePng("sent/b.png");
    const PathArrivals arrivals(*window);
    ASSERT_TRUE(arrivals.listening());

    QDialog modal(window.get());
    modal.setModal(true);
    modal.show();
    std::atomic<bool> taken{false};
    std::thread sender([&] { taken = SendPaths(ProductTitle(), {a, b}); });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 600) QApplication::processEvents(QEventLoop::AllEvents, 20);
    sender.join();
    EXPECT_TRUE(taken);
    EXPECT_TRUE(RowTexts().isEmpty());

    modal.close();
    while (RowTexts().size() < 2 && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(RowTexts(), QStringList({Q(a), Q(b)}));
}

// Another program of the user that connects and sends nothing holds up
// neither the window nor the next start that hands over its files.
TEST_F(AddPathsTest, SilentConnectionsNeitherDelayTheWindowNorLaterStarts) {
    TempDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.str());
    const std::string a = MakePng("sent/a.png");
    const PathArrivals arrivals(*window);
    ASSERT_TRUE(arrivals.listening());

    std::vector<int> silent;
    for (int i = 0; i < 10; ++i) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = runtime.str() + ProductTitle() + ".add";
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        silent.push_back(fd);
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The window takes the connections and goes on with its queue.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 300) QApplication::processEvents(QEventLoop::AllEvents, 5);
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer queued;
        queued.start();
        qint64 waited = -1;
        QTimer::singleShot(0, window.get(), [&] { waited = queued.elapsed(); });
        while (waited < 0 && queued.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 5);
        EXPECT_GE(waited, 0);
        EXPECT_LT(waited, 100) << "round " << round;
    }

    std::atomic<bool> taken{false};
    std::thread sender([&] { taken = SendPaths(ProductTitle(), {a}, 5000); });
    while (RowTexts().isEmpty() && clock.elapsed() < 8000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    sender.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(RowTexts(), QStringList({Q(a)}));
    for (int fd : silent) close(fd);
}

}  // namespace
}  // namespace tolvane::test
