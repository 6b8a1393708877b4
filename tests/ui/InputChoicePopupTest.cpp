#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ui/DesktopFixture.h"
#include "ui/InputChoicePopup.h"

namespace tolvane::test {
namespace {

using InputChoicePopupTest = DesktopTest;

// Return presses the focused choice: the file button first, the folder
// button after Tab; Escape still closes without a choice.
TEST_F(InputChoicePopupTest, ReturnPressesTheFocusedChoice) {
    struct Case {
        std::vector<Qt::Key> keys;
        QStringList pickers;
    } cases[] = {
        {{Qt::Key_Return}, {"Select Input Files"}},
        {{Qt::Key_Tab, Qt::Key_Enter}, {"Select Input Folder"}},
        {{Qt::Key_Escape}, {}},
    };
    for (const Case& c : cases) {
        dialogs.pickerTitles.clear();
        QTimer::singleShot(0, [&c] {
            auto* popup = qobject_cast<InputChoicePopup*>(QApplication::activeModalWidget());
            ASSERT_NE(popup, nullptr);
            popup->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(popup));
            // To the widget with the focus, as typing does.
            for (Qt::Key key : c.keys) QTest::keyClick(static_cast<QWidget*>(nullptr), key);
        });
        window->ShowInputChoicePopup();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        QStringList titles;
        for (const QString& title : dialogs.pickerTitles) titles << title;
        EXPECT_EQ(titles, c.pickers) << c.keys.size();
    }
}

}  // namespace
}  // namespace tolvane::test
