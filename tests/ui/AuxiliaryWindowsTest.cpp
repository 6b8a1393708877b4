#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "support/TempDir.h"
#include "ui/AboutWindow.h"
#include "ui/ConverterFinderWindow.h"
#include "ui/DesktopUpdatePrompts.h"
#include "ui/MainWindow.h"
#include "ui/ScreenshotMode.h"
#include "ui/ScriptedDialogs.h"
#include "ui/UninstallPage.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

class AuxiliaryWindowsTest : public ::testing::Test {
protected:
    AuxiliaryWindowsTest() {
        app.settings.SetDefaults(DefaultsVariant::Desktop);
        app.catalogue.LoadCatalogue();
        ResetProject(app);
        LoadBuiltinImages(desktop.images);
    }

    AppContext app;
    ScriptedDialogs dialogs;
    Desktop desktop{app, dialogs, {}, {}};
};

}  // namespace

TEST_F(AuxiliaryWindowsTest, AboutLinksOpenAndOkCloses) {
    MainWindow window(desktop);
    window.show();
    QPointer<AboutWindow> about = OpenAbout(window);
    EXPECT_EQ(about->windowTitle(), "About...");
    EXPECT_TRUE(about->isModal());
    EXPECT_NE(about->webLink()->text().indexOf("rgb(0, 0, 255)"), -1);
    emit about->webLink()->linkActivated("https://tolvane.example.org/");
    emit about->mailLink()->linkActivated("mailto:support@tolvane.example.org");
    EXPECT_EQ(dialogs.log, (std::vector<std::string>{"url https://tolvane.example.org/",
                                                     "url mailto:support@tolvane.example.org"}));
    EXPECT_TRUE(about->isVisible());
    QTest::mouseClick(about->okButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());
}

TEST_F(AuxiliaryWindowsTest, FinderSearchesOrWarnsAndStays) {
    MainWindow window(desktop);
    window.show();
    QPointer<ConverterFinderWindow> finder = OpenConverterFinder(window);
    EXPECT_EQ(finder->windowTitle(), "Find a File Converter");
    EXPECT_TRUE(finder->fromField()->text().isEmpty());

    finder->fromField()->setText("...");
    finder->toField()->setText("jpg");
    QTest::mouseClick(finder->searchButton(), Qt::LeftButton);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{"warning Warning: Please, fill all required fields and try again!"});
    EXPECT_TRUE(finder->isVisible());

    dialogs.log.clear();
    finder->fromField()->setText(" .PNG");
    finder->toField()->setText("J-P-G");
    QTest::keyClick(finder->toField(), Qt::Key_Return);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{"url https://tolvane.example.org/find/png-jpg/"});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(finder.isNull());

    // Each opening starts empty.
    ConverterFinderWindow* again = OpenConverterFinder(window);
    EXPECT_TRUE(again->fromField()->text().isEmpty());
    QTest::keyClick(again->fromField(), Qt::Key_Escape);
    EXPECT_FALSE(again->isVisible());
}

TEST_F(AuxiliaryWindowsTest, UninstallPageOpensTheSiteOnlyWhenChecked) {
    for (bool checked : {false, true}) {
        dialogs.log.clear();
        UninstallPage page(app, dialogs);
        EXPECT_TRUE(page.visitBox()->isChecked());
        EXPECT_EQ(page.visitBox()->text(), "Full Uninstall - Visit Uninstall Center");
        page.visitBox()->setChecked(checked);
        page.show();
        QTest::mouseClick(page.nextButton(), Qt::LeftButton);
        EXPECT_FALSE(page.isVisible());
        EXPECT_EQ(dialogs.log, checked ? std::vector<std::string>{"url https://tolvane.example.org/tolvane/uninstall.html"}
                                       : std::vector<std::string>{});
    }
}

TEST(ThumbnailHeight, ProportionalAndRounded) {
    EXPECT_EQ(ThumbnailHeight(526, 388), 133);
    EXPECT_EQ(ThumbnailHeight(510, 330), 116);  // 116.47
    EXPECT_EQ(ThumbnailHeight(360, 1), 1);      // 0.5 rounds up
    EXPECT_EQ(ThumbnailHeight(180, 90), 90);
    EXPECT_EQ(ThumbnailHeight(0, 90), 0);
}

TEST_F(AuxiliaryWindowsTest, ScreenshotWritesPictureAndThumbnail) {
    TempDir dir;
    ASSERT_TRUE(RunScreenshotMode(desktop, dir.path().string()));
    const QImage picture(QString::fromStdString(dir.str() + "tolvane1.jpg"));
    const QImage thumbnail(QString::fromStdString(dir.str() + "tolvane1x.jpg"));
    ASSERT_FALSE(picture.isNull());
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_GE(picture.width(), 510);
    EXPECT_GE(picture.height(), 330);
    EXPECT_EQ(thumbnail.width(), 180);
    EXPECT_EQ(thumbnail.height(), ThumbnailHeight(picture.width(), picture.height()));

    EXPECT_FALSE(RunScreenshotMode(desktop, dir.str() + "missing"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(AuxiliaryWindowsTest, UpdateMessagesUseTheCatalogue) {
    DesktopUpdatePrompts prompts(desktop, nullptr);
    prompts.ShowMessage(MessageBoxKind::Error, {"Msg", "Error"}, {"Msg", "Internet connection problems"});
    prompts.ShowMessage(MessageBoxKind::Information, {"Msg", "No Update"}, {"Msg", "No Update Text"});
    dialogs.answer = false;
    EXPECT_FALSE(prompts.Ask({"Msg", "Check for Updates"}, {"Msg", "Ask check for updates"}));
    prompts.OpenWebPage("https://tolvane.example.org/tolvane/");
    EXPECT_EQ(dialogs.log,
              (std::vector<std::string>{
                  "error Error: Internet connection problems!",
                  "info No Update: There is no update of Tolvane yet. You're using the most recent version.",
                  "question Check for Updates: Do you want to check for updates?",
                  "url https://tolvane.example.org/tolvane/"}));
}
