/*
 * Checks the program's smaller windows through the desktop fixture: About, the converter finder,
 * the uninstall page, screenshot mode, the update prompts, and the menu commands that open them. A
 * parameterised pass loads each language at a small and a large font size and checks that every
 * dialog fits on the screen and shows its texts whole. Opened links, messages and questions are
 * recorded in the fixture's dialogs object, and the tests read them back from there. Windows that
 * delete themselves on close are flushed with DeleteClosedWindows before their QPointer is checked
 * for null.
 */
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ui/AboutWindow.h"
#include "ui/ConverterFinderWindow.h"
#include "ui/DesktopFixture.h"
#include "ui/FailedFilesDialog.h"
#include "ui/DesktopUpdatePrompts.h"
#include "ui/InputChoicePopup.h"
#include "ui/LayoutChecks.h"
#include "ui/ProgressDialog.h"
#include "ui/ScreenshotMode.h"
#include "ui/UninstallPage.h"

using namespace tolvane;
using namespace tolvane::test;

namespace {

class AuxiliaryWindowsTest : public DesktopTest {
protected:
    // The catalogue is loaded first so the windows show the catalogue texts that the checks
    // compare against.
    AuxiliaryWindowsTest() { app.catalogue.LoadCatalogue(); }

    // Turns the recorded QUrl requests into plain strings so they compare directly with
    // std::vector<std::string> literals.
    std::vector<std::string> Opened() const {
        std::vector<std::string> urls;
        for (const QUrl& url : dialogs.opened) urls.push_back(url.toString().toStdString());
        return urls;
    }
};

// Qt deletes a delete-on-close window only when its posted DeferredDelete event is handled;
// sending those events now lets a QPointer turn null inside the test.
void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

TEST_F(AuxiliaryWindowsTest, AboutLinksOpenAndOkCloses) {
    QPointer<AboutWindow> about = OpenAbout(*window);
    EXPECT_EQ(about->windowTitle(), "About...");
    EXPECT_TRUE(about->isModal());
    // The palette picks the link colour, so links read on dark desktops too.
    EXPECT_EQ(about->webLink()->text().indexOf("color"), -1);
    // Emitting linkActivated directly acts like a click on the link, without having to locate it
    // inside the label's text.
    emit about->webLink()->linkActivated("https://tolvane.example.org/");
    emit about->mailLink()->linkActivated("mailto:support@tolvane.example.org");
    EXPECT_EQ(Opened(), (std::vector<std::string>{"https://tolvane.example.org/", "mailto:support@tolvane.example.org"}));
    // Following links leaves the window open; only OK closes it.
    EXPECT_TRUE(about->isVisible());
    QTest::mouseClick(about->okButton(), Qt::LeftButton);
    DeleteClosedWindows();
    EXPECT_TRUE(about.isNull());
}

TEST_F(AuxiliaryWindowsTest, FinderSearchesOrWarnsAndStays) {
    QPointer<ConverterFinderWindow> finder = OpenConverterFinder(*window);
    EXPECT_EQ(finder->windowTitle(), "Find a File Converter");
    EXPECT_TRUE(finder->fromField()->text().isEmpty());

    // A from-field holding only dots counts as not filled in, so a warning appears, nothing is
    // opened and the window stays.
    finder->fromField()->setText("...");
    finder->toField()->setText("jpg");
    QTest::mouseClick(finder->searchButton(), Qt::LeftButton);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Please, fill all required fields and try again!");
    EXPECT_TRUE(finder->isVisible());
    EXPECT_TRUE(dialogs.opened.empty());

    // Case, spaces, dots and hyphens are removed before the fields form the search address: "
    // .PNG" and "J-P-G" give png-jpg.
    finder->fromField()->setText(" .PNG");
    finder->toField()->setText("J-P-G");
    // Return in a field starts the search just as the button does, and a search that opens its
    // address also closes the window.
    QTest::keyClick(finder->toField(), Qt::Key_Return);
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://tolvane.example.org/find/png-jpg/"});
    DeleteClosedWindows();
    EXPECT_TRUE(finder.isNull());

    // Each opening starts empty; Escape closes.
    QPointer<ConverterFinderWindow> again = OpenConverterFinder(*window);
    EXPECT_TRUE(again->fromField()->text().isEmpty());
    QTest::keyClick(again->fromField(), Qt::Key_Escape);
    DeleteClosedWindows();
    EXPECT_TRUE(again.isNull());
}

TEST_F(AuxiliaryWindowsTest, UninstallPageOpensTheSiteOnlyWhenChecked) {
    // A fresh page each round, so the default of a ticked box is checked both times before it is
    // set.
    for (bool checked : {false, true}) {
        dialogs.opened.clear();
        UninstallPage page(app, dialogs);
        EXPECT_TRUE(page.visitBox()->isChecked());
        EXPECT_EQ(page.visitBox()->text(), "Full Uninstall - Visit Uninstall Center");
        page.visitBox()->setChecked(checked);
        page.show();
        // Next hides the page either way; the site opens only when the box is ticked.
        QTest::mouseClick(page.nextButton(), Qt::LeftButton);
        EXPECT_FALSE(page.isVisible());
        EXPECT_EQ(Opened(), checked ? std::vector<std::string>{"https://tolvane.example.org/tolvane/uninstall.html"}
                                    : std::vector<std::string>{});
    }
}

// The expected values fit the height scaled to a width of 180 and rounded half up: 388*180/526 =
// 132.8 gives 133, 1*180/360 = 0.5 gives 1, and a width of 0 gives 0.
TEST(ThumbnailHeight, ProportionalAndRounded) {
    EXPECT_EQ(ThumbnailHeight(526, 388), 133);
    EXPECT_EQ(ThumbnailHeight(510, 330), 116);  // 116.47
    EXPECT_EQ(ThumbnailHeight(360, 1), 1);      // 0.5 rounds up
    EXPECT_EQ(ThumbnailHeight(180, 90), 90);
    EXPECT_EQ(ThumbnailHeight(0, 90), 0);
}

TEST_F(AuxiliaryWindowsTest, ScreenshotWritesPictureAndThumbnail) {
    app.run.programFolder = temp.str();  // an empty folder argument means this one
    // The picture, tolvane1.jpg, is at least 510 by 330; its thumbnail, tolvane1x.jpg, is 180 wide
    // with ThumbnailHeight's height.
    ASSERT_TRUE(RunScreenshotMode(desktop, ""));
    const QImage picture(Q(temp.str() + "tolvane1.jpg"));
    const QImage thumbnail(Q(temp.str() + "tolvane1x.jpg"));
    ASSERT_FALSE(picture.isNull());
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_GE(picture.width(), 510);
    EXPECT_GE(picture.height(), 330);
    EXPECT_EQ(thumbnail.width(), 180);
    EXPECT_EQ(thumbnail.height(), ThumbnailHeight(picture.width(), picture.height()));

    // A folder that does not exist makes the mode return false, and the mode does not create it.
    EXPECT_FALSE(RunScreenshotMode(desktop, temp.str() + "missing"));
    EXPECT_FALSE(std::filesystem::exists(temp / "missing"));
}

TEST_F(AuxiliaryWindowsTest, UpdateMessagesUseTheCatalogue) {
    DesktopUpdatePrompts prompts(desktop, window.get());
    // Each pair is a catalogue section and key; the title and text shown are the catalogue's
    // entries for those keys.
    prompts.ShowMessage(MessageBoxKind::Error, {"Msg", "Error"}, {"Msg", "Internet connection problems"});
    prompts.ShowMessage(MessageBoxKind::Information, {"Msg", "No Update"}, {"Msg", "No Update Text"});
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].icon, UserDialogs::Icon::Error);
    EXPECT_EQ(dialogs.messages[0].title, "Error");
    EXPECT_EQ(dialogs.messages[0].text, "Internet connection problems!");
    EXPECT_EQ(dialogs.messages[1].icon, UserDialogs::Icon::Information);
    EXPECT_EQ(dialogs.messages[1].text,
              "There is no update of Tolvane yet. You're using the most recent version.");

    // Queues the answer for the next yes/no question, so Ask returns true and the question's text
    // is recorded.
    dialogs.yesNoAnswers.push_back(true);
    EXPECT_TRUE(prompts.Ask({"Msg", "Check for Updates"}, {"Msg", "Ask check for updates"}));
    EXPECT_EQ(dialogs.questions, std::vector<QString>{"Do you want to check for updates?"});
    prompts.OpenWebPage("https://tolvane.example.org/tolvane/");
    EXPECT_EQ(Opened(), std::vector<std::string>{"https://tolvane.example.org/tolvane/"});
}

TEST_F(AuxiliaryWindowsTest, MenuCommandsOpenTheirWindows) {
    // Run opens these windows as children of the main window, which is why findChild can reach
    // them.
    window->Run(Command::About);
    AboutWindow* about = window->findChild<AboutWindow*>();
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    about->close();
    DeleteClosedWindows();

    window->Run(Command::CustomConverter);
    ConverterFinderWindow* finder = window->findChild<ConverterFinderWindow*>();
    ASSERT_NE(finder, nullptr);
    EXPECT_TRUE(finder->isVisible());
    finder->close();
    DeleteClosedWindows();

    window->Run(Command::ExportInputFiles);  // an empty list only warns
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "No input file(s) found. Please, add valid file(s) and try again!");
}

class AuxiliaryWindowsLanguageTest : public AuxiliaryWindowsTest,
                                      public ::testing::WithParamInterface<LanguageAtSize> {};

// Each instance covers one language code at one font size.
TEST_P(AuxiliaryWindowsLanguageTest, DialogTextsAreWhole) {
    DesktopFontSize size(GetParam().points);
    ASSERT_TRUE(LoadLanguage(app.catalogue, GetParam().code));
    // This local vector hides the fixture's dialogs member, so the UninstallPage is given
    // this->dialogs explicitly.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.emplace_back(new AboutWindow(*window));
    dialogs.emplace_back(new ConverterFinderWindow(*window));
    dialogs.emplace_back(new InputChoicePopup(*window));
    dialogs.emplace_back(new ConversionProgressDialog(*window, 5, [] {}));
    dialogs.emplace_back(new UninstallPage(app, this->dialogs));
    dialogs.emplace_back(new FailedFilesDialog(window.get(), app, {{"/pictures/a.png", "not a PNG file"}}));
    for (auto& dialog : dialogs) {
        // Delete-on-close is turned off so the unique_ptr stays the only owner that deletes the
        // dialog.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->show();
        // Handling events lets show() finish laying the dialog out, so the sizes read below are
        // the shown ones.
        QApplication::processEvents();
        // Its buttons within reach: never larger than the screen.
        const QSize screen = dialog->screen()->availableGeometry().size();
        // expandedTo grows the screen size to cover the dialog; the result equals the screen only
        // when the dialog fits in both width and height.
        EXPECT_TRUE(screen.expandedTo(dialog->size()) == screen)
            << dialog->metaObject()->className() << " " << dialog->width() << "x" << dialog->height();
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (label->isVisible()) EXPECT_EQ(ClippedLabel(*label), QString()) << dialog->metaObject()->className();
        // A button narrower than its minimum size hint would cut off its translated text.
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
        dialog->hide();
    }
}

// The last argument names each instance after its language and size, so a failure says which one
// it was.
INSTANTIATE_TEST_SUITE_P(EveryLanguage, AuxiliaryWindowsLanguageTest,
                         ::testing::ValuesIn(EveryLanguageAtSmallAndLargeFonts()), LanguageAtSizeName);
