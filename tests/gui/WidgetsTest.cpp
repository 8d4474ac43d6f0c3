/*
 * Exercises the game's Qt widget subclasses: buttons that play a sound effect on each click and
 * treat Return or Enter as a click when focused in a graphics scene, a scene item that emits help
 * text while hovered, line edits and spin boxes that report their input-method cursor rectangle
 * below the field, a line edit whose maximum length keeps two-unit characters whole, a styled
 * slider, and a combo box that shortens items it has no room for. Each test builds its widgets
 * fresh, and the fixture's recorder captures the sounds played meanwhile.
 */
#include "gui/Widgets.h"
#include "gui/Style.h"
#include "tests/gui/ItemsTestSupport.h"

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>

#include <functional>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// The cursor's rectangle, which the field keeps to itself.
class CLineEditWithCursor : public CLineEdit {
  public:
    using CLineEdit::cursorRect;
};

class WidgetsTest : public ShellTest {
  protected:
    // Records each sound effect played while the test runs; the tests read it back through Codes()
    // and AllDucked().
    SoundRecorder sounds;
};

TEST_F(WidgetsTest, ButtonPlaysItsEffectWithDuckingOnEveryClick)
{
    CPushButton button(QStringLiteral("Next"), Sound::SeWindowOpened);
    button.resize(80, 30);
    // A press and then a release inside the button make one click, so together with click() below
    // two sounds are expected.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The press carries the left button in its button state, and the release carries none, as
        // a real release does.
        QMouseEvent event(type, QPointF(40, 15), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &event);
    }
    button.click();
    EXPECT_EQ(sounds.Codes(), (std::vector<Sound::SeCode>{Sound::SeWindowOpened, Sound::SeWindowOpened}));
    EXPECT_TRUE(sounds.AllDucked());
    // A new code takes effect on the next click, and the total of three shows that the second
    // SetUp left one sound per click.
    button.SetSeCode(Sound::SeNextStep);
    button.SetUp(); // again, as screens do: still one sound per click
    button.click();
    EXPECT_EQ(sounds.Codes().back(), Sound::SeNextStep);
    EXPECT_EQ(sounds.Codes().size(), 3u);
}

TEST_F(WidgetsTest, AFocusedButtonInASceneTakesReturnAndEnterAsSpace)
{
    QGraphicsScene scene;
    Activate(scene);
    // A raw new is used because addWidget below hands the button to the scene's proxy, which
    // deletes it along with the scene.
    auto* button = new CPushButton(QStringLiteral("Next"), Sound::SeNextStep);
    QGraphicsProxyWidget* proxy = scene.addWidget(button);
    SignalSpy clicked(button, &QPushButton::clicked);
    // Sends a full press and release to the scene rather than to the button, so the key travels
    // through the proxy as a real one would. Only Space carries text.
    const auto press = [&scene](int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers,
                       key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QCoreApplication::sendEvent(&scene, &down);
        QKeyEvent up(QEvent::KeyRelease, key, modifiers,
                     key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QCoreApplication::sendEvent(&scene, &up);
    };
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    } table[] = {
        {Qt::Key_Return, Qt::NoModifier, 1},
        {Qt::Key_Enter, Qt::KeypadModifier, 1},
        {Qt::Key_Space, Qt::NoModifier, 1},
        {Qt::Key_Return, Qt::ControlModifier, 0}, // a chord is someone else's
    };
    for (const auto& row : table) {
        clicked.clear();
        // Focus is set again for every row, so each key starts with the proxy holding focus.
        scene.setFocusItem(proxy);
        ASSERT_TRUE(proxy->hasFocus());
        press(row.key, row.modifiers);
        // The key code is printed on failure to tell the rows apart.
        EXPECT_EQ(clicked.size(), row.clicks) << row.key;
    }
    // A disabled button takes no Return at all.
    button->setEnabled(false);
    clicked.clear();
    press(Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(clicked.isEmpty());
}

TEST_F(WidgetsTest, ButtonWithoutEffectIsSilent)
{
    // Built with no arguments it has no effect code, so a click records nothing.
    CPushButton button;
    button.click();
    EXPECT_TRUE(sounds.Codes().empty());
    // Construction gives the flat look, a 13-pixel font and the shared button style sheet.
    EXPECT_TRUE(button.isFlat());
    EXPECT_EQ(button.font().pixelSize(), 13);
    EXPECT_EQ(button.styleSheet(), ButtonStyleSheet());
}

TEST_F(WidgetsTest, WidgetItemSendsItsHelpWhilePointedAt)
{
    QGraphicsScene scene;
    // The item wraps a line edit and keeps the help text, and the scene owns the item once it is
    // added.
    auto* item = new CWidgetItem(new CLineEdit(), QStringLiteral("Type your name"));
    scene.addItem(item);
    SignalSpy help(item, &CWidgetItem::HelpSent);
    // Hovering in sends the text and hovering out sends an empty string. SendHelp and ClearHelp do
    // the same on demand, so the four emissions alternate between text and empty.
    Hover(item, true);
    Hover(item, false);
    item->SendHelp();
    item->ClearHelp();
    ASSERT_EQ(help.count(), 4);
    EXPECT_EQ(help[0][0].toString(), "Type your name");
    EXPECT_EQ(help[1][0].toString(), "");
    EXPECT_EQ(help[2][0].toString(), "Type your name");
    EXPECT_EQ(help[3][0].toString(), "");
}

TEST_F(WidgetsTest, InputMethodWindowsOpenBelowTheFields)
{
    CLineEditWithCursor edit;
    edit.setText(QStringLiteral("Alice"));
    edit.resize(160, 26);
    // cursorRect is reached through the subclass's using-declaration.
    const QRect cursor = edit.cursorRect();
    // The query gives the cursor's horizontal span moved down to start at the field's bottom edge,
    // y 26 for a height of 26, so a candidate window opens below the text instead of over it.
    const QRect below = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // The left edge is held at 1 or more, so a cursor at x 0 yields 1.
    EXPECT_EQ(below.left(), std::max(cursor.left(), 1));
    EXPECT_EQ(below.right(), cursor.right());
    EXPECT_EQ(below.top(), 26);
    EXPECT_EQ(below.height(), cursor.height());
    EXPECT_TRUE(edit.testAttribute(Qt::WA_InputMethodEnabled));
    // The flag keeps windows opened from the field from being embedded into the graphics proxy
    // that holds the field.
    EXPECT_TRUE(edit.windowFlags() & Qt::BypassGraphicsProxyWidget);

    CSpinBox spin;
    spin.resize(70, 24);
    // For a 70 by 24 box the rectangle is one pixel wide at x 1 and 24 high, from y 24 to 47
    // inclusive, which lies just under the box.
    EXPECT_EQ(spin.inputMethodQuery(Qt::ImCursorRectangle).toRect(), QRect(QPoint(1, 24), QPoint(1, 47)));
    EXPECT_TRUE(spin.windowFlags() & Qt::BypassGraphicsProxyWidget);
    EXPECT_EQ(spin.styleSheet(), SpinBoxStyleSheet());
    // Other queries are the widgets' own.
    EXPECT_EQ(spin.inputMethodQuery(Qt::ImEnabled), spin.QSpinBox::inputMethodQuery(Qt::ImEnabled));
}

// The field's maximum length counts UTF-16 units; a character beyond the
// BMP that does not fit whole is not taken, however it comes: typed,
// pasted or set. Half of one would reach the game as U+FFFD.
TEST_F(WidgetsTest, AFieldAtItsMaximumLengthTakesWholeCharactersOnly)
{
    // One character outside the BMP, which takes two UTF-16 units.
    const QString ship = QString::fromUcs4(U"\U0001F6A2", 1);
    QString nine;
    for (int i = 0; i < 9; ++i) nine += ship;
    // left(16) takes 16 units, which is eight whole characters.
    const QString eight = nine.left(16);
    const struct {
        const char* how;
        std::function<void(CLineEdit&)> enter;
        QString kept;
    } table[] = {
        {"typed",
         [&](CLineEdit& field) {
             for (int i = 0; i < 9; ++i) {
                 // Each key press carries the character as its text, as typing it would.
                 QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ship);
                 QApplication::sendEvent(&field, &key);
             }
         },
         eight},
        {"pasted", [&](CLineEdit& field) { field.insert(nine); }, eight},
        {"set", [&](CLineEdit& field) { field.setText(nine); }, eight},
        {"typed into the middle",
         [&](CLineEdit& field) {
             // Sixteen letters leave room for one unit only, so the two-unit character is refused
             // and the text stays as it was.
             field.setText(QStringLiteral("abcdefghijklmnop"));
             field.setCursorPosition(3);
             field.insert(ship);
         },
         QStringLiteral("abcdefghijklmnop")},
        {"fitting", [&](CLineEdit& field) { field.insert(QStringLiteral("abc") + ship); },
         QStringLiteral("abc") + ship},
    };
    for (const auto& row : table) {
        // A fresh field for each row, so no text carries over from the row before.
        CLineEdit field;
        // 17 units hold eight such characters (16 units) with one to spare, too few for a ninth.
        // The "fitting" row needs only 3 + 2 = 5 units.
        field.setMaxLength(17);
        row.enter(field);
        EXPECT_EQ(field.text(), row.kept) << row.how;
    }
}

TEST_F(WidgetsTest, SliderIsHorizontalAndTallEnoughForItsHandle)
{
    CSlider slider;
    EXPECT_EQ(slider.orientation(), Qt::Horizontal);
    EXPECT_EQ(slider.minimumHeight(), 24);
    EXPECT_TRUE(slider.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(slider.windowFlags() & Qt::BypassGraphicsProxyWidget);
    EXPECT_EQ(slider.styleSheet(), SliderStyleSheet());
}

// A box given less room than its longest item needs cuts the item short
// with an ellipsis and gives it whole in its tooltip; at the width it asks
// for, every item shows whole, in Latin or in Japanese letters (whose
// width the box's own size hint falls short of in some styles).
TEST_F(WidgetsTest, AFittingBoxCutsShortOnlyTheItemsItHasNoRoomFor)
{
    // Each list holds a short item and a longer one.
    const QStringList lists[] = {
        {QStringLiteral("Wipe Out"), QStringLiteral("Rescue (Sea Control)")},
        {QString::fromUtf8("\xE6\x92\xA4\xE9\x80\x80"),
         QString::fromUtf8("\xE6\x95\x91\xE6\x8F\xB4\xEF\xBC\x88\xE5\x88\xB6\xE6\xB5\xB7\xE6\xA8\xA9"
                           "\xEF\xBC\x89")},
    };
    for (const QStringList& items : lists) {
        QGraphicsScene scene;
        // A plain new, because the scene's proxy takes ownership below.
        auto* box = new CFittingComboBox;
        box->setStyleSheet(SpinBoxStyleSheet());
        box->addItems(items);
        QGraphicsProxyWidget* proxy = scene.addWidget(box);
        // The width needed to show every item whole. Each case below is measured against it.
        const int whole = box->GetWholeWidth();
        // The second item is the longer.
        const struct {
            int room;
            int item;
            bool isCut;
        } cases[] = {{whole + 40, 1, false},
                     {whole, 0, false},
                     {whole, 1, false},
                     {whole - 20, 0, false},
                     {whole - 20, 1, true}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << items[c.item].toStdString() << " in " << c.room << " of " << whole);
            box->FitWidth(c.room);
            box->setCurrentIndex(c.item);
            // Room beyond the whole width is not taken: for whole + 40 the proxy is expected at
            // exactly whole.
            EXPECT_EQ(proxy->size().width(), std::min(c.room, whole));
            const QString shown = box->GetShownText();
            if (c.isCut) {
                EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
                // Dropping the ellipsis must leave a prefix of the item, so the cut keeps the
                // start of the text.
                EXPECT_TRUE(items[c.item].startsWith(shown.chopped(1))) << shown.toStdString();
                EXPECT_EQ(box->toolTip(), items[c.item]);
            } else {
                EXPECT_EQ(shown, items[c.item]);
                // An item shown whole carries no tooltip.
                EXPECT_TRUE(box->toolTip().isEmpty());
            }
        }
    }
}

} // namespace
