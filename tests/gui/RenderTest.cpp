// Renders of the items as a player sees them, in English and in Japanese,
// saved under the build folder (tests/gui/renders) for a look.
#include "gui/Collections.h"
#include "gui/Fonts.h"
#include "gui/HelpTexts.h"
#include "gui/Popups.h"
#include "gui/ResourcePools.h"
#include "gui/SelectionList.h"
#include "gui/Style.h"
#include "gui/Translations.h"
#include "gui/Widgets.h"
#include "model/texts/StatisticsTexts.h"
#include "tests/gui/ItemsTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsScene>
#include <QTranslator>

#include <vector>

using namespace Marevane;
using namespace Marevane::Testing;

namespace {

// One way of rendering. suffix names the saved file and the test instance, isJapanese installs the
// program translation, and isOpenGL sets the setting the fonts are built from.
struct Look {
    const char* suffix;
    bool isJapanese;
    bool isOpenGL; // the fonts follow the OpenGL setting
};

// The two Japanese looks differ only in the OpenGL setting, so both font builds get rendered.
const Look Looks[] = {{"en", false, true}, {"ja", true, true}, {"ja-plain", true, false}};

// Translates through whatever translators are installed, so the texts stay English unless the look
// installed the Japanese translation.
QString Tr(const char* context, const char* text)
{
    return QCoreApplication::translate(context, text);
}

class RenderTest : public ShellTest, public ::testing::WithParamInterface<Look> {
  protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ReloadApplicationFonts(QStringLiteral(MAREVANE_JAPANESE_BOLD_FONT));
        // The OpenGL setting is applied before RebuildSharedFonts runs below, because the fonts
        // follow that setting.
        CSystemConfig::GetInstance().OpenGL = GetParam().isOpenGL;
        // The input widgets take the text font, as at start-up.
        for (const char* className : {"Marevane::CPushButton", "QAbstractSpinBox", "QComboBox", "QLineEdit"})
            QApplication::setFont(RebuildSharedFonts().text, className);
        if (GetParam().isJapanese) {
            // A missing translation fails the setup, so a Japanese look can never save English
            // texts.
            ASSERT_TRUE(LoadProgramTranslation(translator, QLocale(QLocale::Japanese)));
            QCoreApplication::installTranslator(&translator);
        }
        Activate(scene);
    }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&translator);
        ShellTest::TearDown();
        // The fonts are rebuilt after the settings reset, so later tests get the fonts of the
        // default settings rather than this look's.
        RebuildSharedFonts();
    }

    // Saves the area; every visible item must lie inside it and show on it.
    void Save(const QString& name, const QRectF& area)
    {
        std::vector<QGraphicsItem*> shown;
        for (QGraphicsItem* item : scene.items()) {
            // Only visible top-level items with non-empty bounds are checked, and each must lie
            // wholly inside the area so the render cuts nothing of it.
            if (!item->isVisible() || item->parentItem() != nullptr) continue;
            const QRectF bounds = item->sceneBoundingRect();
            if (bounds.isEmpty()) continue;
            EXPECT_TRUE(area.contains(bounds))
                << name.toStdString() << ": an item at (" << bounds.x() << ", " << bounds.y() << ") "
                << bounds.width() << " x " << bounds.height() << " is cut";
            shown.push_back(item);
        }
        const QImage picture = RenderScene(scene, area);
        // The same area without the items (transparent, so the focus stays).
        std::vector<qreal> opacities;
        for (QGraphicsItem* item : shown) {
            opacities.push_back(item->opacity());
            item->setOpacity(0);
        }
        const QImage bare = RenderScene(scene, area);
        // The opacities are put back, so the scene is left as it was in the first render.
        for (std::size_t i = 0; i < shown.size(); ++i) shown[i]->setOpacity(opacities[i]);
        for (const QGraphicsItem* item : shown) {
            // The box is moved into picture coordinates, widened to whole pixels and clipped to
            // the picture, so pixel() is never asked for a point outside it.
            const QRect box =
                item->sceneBoundingRect().translated(-area.topLeft()).toAlignedRect() & picture.rect();
            // At least one pixel must change when the item turns transparent; otherwise the item
            // draws nothing visible in the area.
            EXPECT_GT(CountDifferentPixels(picture, bare, box), 0)
                << name.toStdString() << ": nothing of the item at (" << box.x() << ", " << box.y()
                << ") shows";
        }
        // The file name joins the render's name and the look, for example
        // selection-lists-ja-plain. Reading the file back must give the same pixels as the
        // rendered picture.
        const QString path = SaveRender(picture, name + QLatin1Char('-') + QLatin1String(GetParam().suffix));
        EXPECT_EQ(QImage(path).convertToFormat(picture.format()), picture) << path.toStdString();
    }

    static int CountDifferentPixels(const QImage& a, const QImage& b, const QRect& box)
    {
        int count = 0;
        // QRect's right and bottom are inclusive, so both loops run up to and including them.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return count;
    }

    QTranslator translator;
    QGraphicsScene scene;
};

TEST_P(RenderTest, SelectionLists)
{
    scene.setBackgroundBrush(QBrush(CPanelResourcePool::GetInstance().Get(PanelSea)));
    // The question and the menu first; the last list shown keeps the keyboard focus.
    CConfirmationItem question;
    scene.addItem(&question);
    question.Show(QPointF(200, 16), Callback());

    CSelectionListItem menu;
    scene.addItem(&menu);
    CallbackSets commands;
    for (const char* name : {"Attack", "Move", "Mine", "Torpedo", "Refuel", "Change Flagship"})
        commands.emplace_back(Tr("QObject", name), Callback());
    menu.Show(QPointF(16, 16), commands);
    // The pointer rests on the second row, so its hover highlight shows in the render.
    Hover(menu.GetRows()[1], true); // the pointer on the second row

    CSelectionListItem ships;
    scene.addItem(&ships);
    CallbackSets rows;
    const char* words[] = {"Battleship", "Destroyer", "Submarine", "Oiler"};
    // Twenty-five rows cycle through the four words and are numbered 1 to 25, so index 4 reads
    // Battleship 5 in English.
    for (int i = 0; i < 25; ++i)
        rows.emplace_back(QStringLiteral("%1 %2").arg(Tr("QObject", words[i % 4])).arg(i + 1), Callback());
    ships.Show(QPointF(16, 220), rows);
    // Thirteen Down presses move the current row of the ships list, which holds the keyboard focus
    // as the last list shown.
    for (int i = 0; i < 13; ++i) PressKey(scene, Qt::Key_Down);

    Save(QStringLiteral("selection-lists"), QRectF(0, 0, 720, 500));
    for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(&menu), static_cast<QGraphicsItem*>(&ships),
                                static_cast<QGraphicsItem*>(&question)})
        scene.removeItem(item);
}

TEST_P(RenderTest, PopupsBarAndTooltip)
{
    scene.setBackgroundBrush(QBrush(CPanelResourcePool::GetInstance().Get(PanelSea)));
    auto* anchor = scene.addRect(0, 0, 720, 420, QPen(Qt::NoPen));
    auto* bar = new CNotificationBar(anchor);
    scene.addItem(bar);
    bar->Show(Tr("Marevane::CGUICore", "The Current Turn Starts."), 0);

    auto* popup = new CPopup();
    scene.addItem(popup);
    popup->Show(QPointF(40, 80),
                Tr("Marevane::CGUICore",
                   "Network Connection is Failed.\nPlease confirm your settings and retry to "
                   "connect.\n(Notice: Server has to be ready before client connects)"));

    auto* ship = scene.addPixmap(CShipResourcePool::GetInstance(0).GetPixmap(ShipTypeBattleship, ImageLeft));
    ship->setPos(96, 320);
    auto* tooltip = new CTooltip();
    scene.addItem(tooltip);
    // A table of its own: the shared one keeps the language it was first built in.
    tooltip->Show(ship, CShipHelp().Get(ShipTypeBattleship).section(QLatin1Char('\n'), 0, 0));

    auto* help = new CPopup();
    scene.addItem(help);
    // The fixed width of 300 makes the help text wrap inside the box.
    help->SetWidth(300);
    help->SetFixedWidth();
    help->Show(QPointF(380, 250), CPanelHelp().Get(PanelHighWave));

    Save(QStringLiteral("popups"), QRectF(0, 0, 720, 420));
}

TEST_P(RenderTest, Collections)
{
    scene.setBackgroundBrush(QBrush(PanelColor));
    ShipStatistics statistics{};
    // The counts are copied into the statistics one by one and then turned into the label and
    // value texts listed under the title.
    const std::uint32_t counts[ShipStatCount] = {12, 5, 9, 2, 3, 4, 0, 1, 1, 0, 14, 23, 1, 2, 40, 0, 31};
    for (std::size_t i = 0; i < ShipStatCount; ++i) statistics[i] = counts[i];
    const StatisticsTexts texts = GetStatisticsTextLists(statistics);
    auto* list = new CListCollection(QRectF(0, 0, 330, 0));
    scene.addItem(list);
    list->setPos(8, 8);
    CTextItem* title = list->CreateTextItem(Tr("QObject", "Destroyer") + QStringLiteral(" 2"), list);
    title->setFont(LargeTextFont());
    title->setPos(8, 0);
    for (const QString& value : texts.second) list->GetValues() << list->CreateTextItem(value, list);
    for (const QString& label : texts.first) list->GetLabels() << list->CreateTextItem(label, list);
    list->AdjustToOffsetItem(title);

    auto* settings = new CSettingsCollection();
    scene.addItem(settings);
    settings->setPos(360, 16);
    auto* level = new QComboBox();
    level->addItems({QStringLiteral("VERY EASY"), QStringLiteral("NORMAL"), QStringLiteral("EXTREME")});
    auto* volume = new CSlider();
    volume->setRange(0, 100);
    volume->setValue(70);
    volume->setFixedWidth(150);
    auto* rows = new CSpinBox();
    rows->setRange(3, 9);
    rows->setValue(5);
    auto* columns = new CSpinBox();
    columns->setRange(3, 9);
    columns->setValue(7);
    auto* name = new CLineEdit();
    name->setText(QStringLiteral("Alice"));
    // Each row is placed after the item the previous call returned; the first row has none.
    QGraphicsItem* previous = settings->AddRow(Tr("QObject", "Auto"), level, nullptr, QString());
    previous = settings->AddRow(Tr("QObject", "Sea"), volume, previous, QString());
    CFramedRow* frame = settings->AddFramedRow(Tr("QObject", "North"), Tr("QObject", "East"), rows, columns,
                                               previous, QString());
    // A row with no widget follows the framed row, given as its previous item.
    previous = settings->AddRow(Tr("QObject", "Reef"), nullptr, frame);
    settings->AddRow(Tr("QObject", "Client"), name, previous, QString());
    // Lays the rows out at least 300 wide, and wider when the rows need more.
    settings->LayoutRows(std::max(settings->GetRequiredWidth(), 300));

    auto* buttons = new CSettingsCollection();
    scene.addItem(buttons);
    QGraphicsItem* last = nullptr;
    for (const char* text : {"Reinforce", "Resign", "Refuel", "Move"})
        last =
            buttons->AddRow(QString(), new CPushButton(Tr("QObject", text), Sound::SeDefaultSelected), last);
    buttons->GetRowItem(1)->hide(); // the second of the first row stands in for the first
    buttons->LayoutRowsOfLast(300);
    // Placed 24 below the bottom edge of the settings collection.
    buttons->setPos(360, settings->y() + settings->rect().height() + 24);

    Save(QStringLiteral("collections"), QRectF(0, 0, 720, 480));
}

INSTANTIATE_TEST_SUITE_P(Looks, RenderTest, ::testing::ValuesIn(Looks),
                         [](const ::testing::TestParamInfo<Look>& info) {
                             // gtest names allow only letters, digits and underscores, so the
                             // hyphen is dropped: ja-plain becomes japlain.
                             QString name = QString::fromLatin1(info.param.suffix);
                             return name.remove(QLatin1Char('-')).toStdString();
                         });

} // namespace
