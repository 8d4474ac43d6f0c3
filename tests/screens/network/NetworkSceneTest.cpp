// The connection screen without a peer: its button states, the port check,
// the rows and their layout, and what the keyboard reaches first.
#include "tests/screens/network/NetworkTestSupport.h"

#include "app/GameView.h"
#include "gui/SelectionList.h"
#include "model/LanCodes.h"
#include "tests/screens/kit/ScreenRender.h"
#include "tests/screens/kit/WindowsAndLanguages.h"

#include <QGraphicsProxyWidget>
#include <QSignalSpy>

namespace Marevane::Testing {
namespace {

using NetworkSceneTest = NetworkScreenTest;

// Builds an entry as a found host would send it. Rows are found, ordered and removed by this
// HostId, so it is what makes each announcement distinct. The port defaults to 0, which the local
// row shows as "Default".
EntryMessage Announcement(const std::wstring& name, std::uint64_t hostId, std::uint32_t type = UnitManual,
                          std::uint16_t port = 0)
{
    EntryMessage entry(LanCode::HostSearch);
    entry.Sender = UnitProfile(0, type, HostServer, name, L"");
    entry.Sender.HostId = hostId;
    entry.Sender.Port = port;
    return entry;
}

// The expected result of one button state: the connect button's label, whether it is enabled, the
// sound it plays, and whether both settings buttons are enabled (they share backEnabled).
struct StateCase {
    ConnectButtonState state;
    const char* text;
    bool connectEnabled;
    Sound::SeCode sound;
    bool backEnabled;
};

TEST_F(NetworkSceneTest, EachStateSetsTheButtonsOfAClient)
{
    Open(HostClient);
    // Read across the table: only Complete disables the connect button, and only Disconnect and
    // Cancel give it the cancel sound. The way back to the settings is closed in Disconnect,
    // Complete and Cancel.
    const StateCase cases[] = {
        {ConnectState, "Connect", true, Sound::SeDefaultSelected, true},
        {DisconnectState, "Disconnect", true, Sound::SeDefaultCanceled, false},
        {ReconnectState, "Reconnect", true, Sound::SeDefaultSelected, true},
        {DetectState, "Detect", true, Sound::SeDefaultSelected, true},
        {RefreshState, "Refresh", true, Sound::SeDefaultSelected, true},
        {CompleteState, "Complete", false, Sound::SeDefaultSelected, false},
        {CancelState, "Cancel", true, Sound::SeDefaultCanceled, false},
    };
    for (const StateCase& c : cases) {
        // Tags each failure with the state's label, since all seven states run inside one test.
        SCOPED_TRACE(c.text);
        scene->ChangeConnectionState(c.state);
        EXPECT_EQ(scene->GetConnectButton()->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(scene->GetConnectButton()->isEnabled(), c.connectEnabled);
        EXPECT_EQ(scene->GetConnectButton()->GetSeCode(), c.sound);
        // For a client, Detect is enabled in ConnectState alone, though the table has no column
        // for it.
        EXPECT_EQ(scene->GetDetectButton()->isEnabled(), c.state == ConnectState);
        EXPECT_EQ(scene->GetPlayerSettingsButton()->isEnabled(), c.backEnabled);
        EXPECT_EQ(scene->GetRuleSettingsButton()->isEnabled(), c.backEnabled);
    }
    // A state cast from 7, which is none of the seven listed above, must make GetStateText throw
    // std::out_of_range instead of yielding a label.
    EXPECT_THROW(scene->GetStateText(static_cast<ConnectButtonState>(7)), std::out_of_range);
}

TEST_F(NetworkSceneTest, AServerNeverDetectsNorTypesAnAddress)
{
    Open(HostServer);
    // A server keeps Detect and the address field disabled in each of these four states.
    for (ConnectButtonState state : {ConnectState, DisconnectState, CancelState, CompleteState}) {
        scene->ChangeConnectionState(state);
        EXPECT_FALSE(scene->GetDetectButton()->isEnabled());
        EXPECT_FALSE(scene->GetAddressBox()->isEnabled());
    }
}

TEST_F(NetworkSceneTest, AWatcherCannotGoBackToTheRules)
{
    // The second argument makes the local unit a watcher. Only the rules button is closed to it;
    // the player settings stay open.
    Open(HostClient, UnitWatching);
    EXPECT_TRUE(scene->GetPlayerSettingsButton()->isEnabled());
    EXPECT_FALSE(scene->GetRuleSettingsButton()->isEnabled());
}

TEST_F(NetworkSceneTest, WellKnownPortsFallBackToTheDefault)
{
    Open(HostClient);
    CSpinBox* box = scene->GetPortBox();
    // Both values lie below 1024. On finishing the edit the value drops to 0, the field reads
    // "Default" and the message bar says the port is invalid.
    for (int value : {1023, 1}) {
        box->setValue(value);
        // setValue alone does not run the check; emitting editingFinished stands in for the user
        // leaving the field.
        emit box->editingFinished();
        EXPECT_EQ(box->value(), 0) << value;
        EXPECT_TRUE(
            scene->GetMessageBar()->GetText().startsWith(QStringLiteral("Server Port Number is invalid.")));
        EXPECT_EQ(box->text(), QStringLiteral("Default"));
    }
    // 0 (the default), 1024 (the lowest port kept) and 65535 all stay as typed.
    for (int value : {0, 1024, 65535}) {
        box->setValue(value);
        emit box->editingFinished();
        EXPECT_EQ(box->value(), value);
    }
    // Detection takes the default for any port below 1024, unchecked or not.
    box->setValue(500);
    scene->GetDetectButton()->click();
    EXPECT_EQ(sequence->GetUdp()->GetPort(), 0);
    // Puts the fixture's port back so the box does not carry 500 into later steps.
    box->setValue(port);
}

TEST_F(NetworkSceneTest, AClientWithoutAnAddressIsToldSoAndDoesNotConnect)
{
    Open(HostClient);
    // Counts ConnectPushed emissions; zero means the click was stopped before any connection
    // attempt.
    QSignalSpy connects(scene, &CNetworkConnectionScene::ConnectPushed);
    scene->GetAddressBox()->clear();
    scene->GetConnectButton()->click();
    EXPECT_EQ(connects.count(), 0);
    // The screen stays in ConnectState, so Connect can be pressed again once an address is typed.
    EXPECT_EQ(scene->GetState(), ConnectState);
    EXPECT_EQ(scene->GetMessageBar()->GetText(),
              QStringLiteral("IP Address is empty.\nPlease input valid address."));
}

TEST_F(NetworkSceneTest, RowsKeepTheirOrderInTwoColumnsAndIgnoreRepeats)
{
    Open(HostServer);
    // The ids arrive as 30, 10, 20, an order that is neither sorted nor alphabetical, so the rows
    // must keep the order of arrival.
    scene->Add(Announcement(L"Carol", 30));
    scene->Add(Announcement(L"Alice", 10));
    scene->Add(Announcement(L"Bob", 20));
    // A second entry with HostId 10 is dropped rather than replacing the first, so the row still
    // reads Alice without "again".
    scene->Add(Announcement(L"Alice again", 10));
    const auto& rows = scene->GetRows();
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].first, 30U);
    EXPECT_EQ(rows[1].first, 10U);
    EXPECT_EQ(rows[2].first, 20U);
    const CConnectionListItem* first = rows[0].second;
    const CConnectionListItem* second = rows[1].second;
    const CConnectionListItem* third = rows[2].second;
    EXPECT_TRUE(RowText(*second).contains(QStringLiteral("Alice")));
    EXPECT_FALSE(RowText(*second).contains(QStringLiteral("again")));
    // The rows form two columns, so the second row sits beside the first at the same y.
    EXPECT_DOUBLE_EQ(second->y(), first->y());
    // The column gap is 4. For example, a first row at x=10 with width 300 puts the second at
    // x=314.
    EXPECT_DOUBLE_EQ(second->x(), first->x() + first->rect().width() + 4);
    // The third row wraps back to the first column, on a line below the first row's bottom.
    EXPECT_DOUBLE_EQ(third->x(), first->x());
    EXPECT_GT(third->y(), first->y() + first->rect().height());
    // The list starts under the connection panel, below the local row.
    EXPECT_GT(first->y(), scene->GetLocalRow()->y() + scene->GetLocalRow()->rect().height());

    // Removing 10 leaves Carol then Bob; removing an id that is not listed changes nothing.
    scene->Remove(10);
    scene->Remove(12345); // not listed: nothing happens
    ASSERT_EQ(rows.size(), 2U);
    // The remaining rows are laid out again: Bob moves up into the second column beside Carol
    // instead of keeping his old place.
    EXPECT_DOUBLE_EQ(rows[1].second->y(), rows[0].second->y());
}

TEST_F(NetworkSceneTest, TheSelectButtonOfTheNewestRowIsInSight)
{
    Open(HostServer);
    QGraphicsView* view = scene->GetView();
    ASSERT_NE(view, nullptr);
    // The list reaches below the view; the newest row's button is scrolled to.
    for (std::uint64_t hostId = 1; hostId <= 3; ++hostId) {
        scene->Add(Announcement(L"Player" + std::to_wstring(hostId), hostId));
        // The viewport rectangle mapped into scene coordinates is the part of the scene actually
        // on screen, scroll position included.
        const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
        // The Select button is a QWidget embedded in the scene. Its proxy item holds the scene
        // geometry and is null if the widget is not embedded, hence the assertion.
        const QGraphicsItem* button = scene->FindRow(hostId)->GetSelectButton()->graphicsProxyWidget();
        ASSERT_NE(button, nullptr);
        // This is checked after each Add, so every new row, not only the last, must have been
        // scrolled into view.
        EXPECT_TRUE(shown.contains(button->sceneBoundingRect()))
            << "row " << hostId << " button bottom " << button->sceneBoundingRect().bottom()
            << ", view bottom " << shown.bottom();
    }
    SaveScreenRender(*view, QStringLiteral("setup/connection-rows"));
}

// The first row to appear is shown with its Select button, and the
// screen's top stays in view: the title shows whole, in the font the game
// gives its buttons, in each window size and language, the window shrunk
// below its start included (it keeps what the screens need).
TEST_F(NetworkSceneTest, TheFirstRowLeavesTheTitleWhole)
{
    const ScopedGameInputFont font;
    std::vector<WindowAndLanguage> windows = EveryWindowAndLanguage();
    // Adds 640x480 in both languages to the usual list; this is the window shrunk below its start
    // size that the comment above mentions.
    for (const bool isJapanese : {false, true}) windows.push_back({QSize(640, 480), isJapanese});
    for (const WindowAndLanguage& window : windows) {
        const QString name = window.Name(QStringLiteral("setup/connection-first-row"));
        SCOPED_TRACE(name.toStdString());
        const ScopedLanguage language(window.isJapanese);
        // Checks that the language really switched, so an English run cannot pass for a Japanese
        // one.
        ASSERT_EQ(language.IsInstalled(), window.isJapanese);
        // The resize comes before Open so the screen lays itself out at this window size.
        control->GetMainWindow()->resize(window.window);
        Open(HostServer);
        Settle();
        scene->Add(Announcement(L"Player1", 1));
        Settle();
        const QGraphicsView* view = scene->GetView();
        const QRectF shown = view->mapToScene(view->viewport()->rect()).boundingRect();
        const QRectF title = scene->GetTitle()->sceneBoundingRect();
        const QRectF button =
            scene->FindRow(1)->GetSelectButton()->graphicsProxyWidget()->sceneBoundingRect();
        // Both must fit at once: scrolling down to the first row may not push the title off the
        // top.
        EXPECT_TRUE(shown.contains(title)) << "title top " << title.top() << ", shown from " << shown.top();
        EXPECT_TRUE(shown.contains(button))
            << "button bottom " << button.bottom() << ", shown to " << shown.bottom();
        SaveScreenRender(*control->GetMainWindow(), name);
        // Returns to the title each round so the next Open builds a fresh screen at the new size
        // and language.
        Manager()->ReturnToFirst();
        ASSERT_TRUE(WaitForType(SequenceType::Title));
    }
}

TEST_F(NetworkSceneTest, AServerSelectsPlayersButNotWatchers)
{
    Open(HostServer);
    scene->Add(Announcement(L"Player", 41));
    scene->Add(Announcement(L"Watcher", 42, UnitWatching));
    CConnectionListItem* player = scene->FindRow(41);
    CConnectionListItem* watcher = scene->FindRow(42);
    EXPECT_TRUE(player->IsSelectable());
    // A watcher row is listed, but its Select button is disabled and the row reports itself
    // unselectable.
    EXPECT_FALSE(watcher->GetSelectButton()->isEnabled());
    EXPECT_FALSE(watcher->IsSelectable());

    QSignalSpy selected(scene, &CNetworkConnectionScene::ItemSelected);
    player->GetSelectButton()->click();
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<UnitHash>(), 41U);
    // Selecting sets the row's entry code to 16 and makes the row unselectable, so it cannot be
    // picked twice. The screen moves to CancelState.
    EXPECT_EQ(player->GetEntry().Code, 16U);
    EXPECT_FALSE(player->IsSelectable());
    EXPECT_EQ(scene->GetState(), CancelState);
}

TEST_F(NetworkSceneTest, CancelFallsBackToDisconnectWithRowsAndToConnectWithout)
{
    Open(HostServer);
    QSignalSpy cancels(scene, &CNetworkConnectionScene::CancelPushed);
    // With no rows, Cancel falls back to ConnectState.
    scene->ChangeConnectionState(CancelState);
    scene->GetConnectButton()->click();
    EXPECT_EQ(scene->GetState(), ConnectState);
    scene->Add(Announcement(L"Player", 41));
    // With one row listed, the same cancel lands in DisconnectState instead.
    scene->ChangeConnectionState(CancelState);
    scene->GetConnectButton()->click();
    EXPECT_EQ(scene->GetState(), DisconnectState);
    // CancelPushed fires for both clicks, whichever state follows.
    EXPECT_EQ(cancels.count(), 2);
}

TEST_F(NetworkSceneTest, RowsShowTheSideAndWhetherItsRulesMatch)
{
    Open(HostClient);
    // The local row ends at the port, with port 0 written as "Default", and has no rule line.
    EXPECT_EQ(RowText(*scene->GetLocalRow()),
              QStringLiteral("Player:  Guest Host:  Client Command:  Manual "
                             "IP Address:  ") +
                  QString::fromStdString(scene->GetLocalRow()->GetProfile()->Address) +
                  QStringLiteral(" Port:  Default"));
    EntryMessage same = Announcement(L"Same", 51, UnitManual, 20000);
    // Copying the host's rules makes this row read Match. The next entry differs only in map size
    // and reads Mismatch.
    same.Rules = Rules()->GetInfo();
    EntryMessage other = Announcement(L"Other", 52);
    other.Rules = Rules()->GetInfo();
    other.Rules.Map.Size = MapPos(9, 9);
    scene->Add(same);
    scene->Add(other);
    EXPECT_TRUE(RowText(*scene->FindRow(51)).endsWith(QStringLiteral("Port:  20000 Rule Condition:  Match")));
    EXPECT_TRUE(RowText(*scene->FindRow(52)).endsWith(QStringLiteral("Rule Condition:  Mismatch")));
    // A row built from the local unit, not from an entry message, shows no Rule Condition line.
    CConnectionListItem fromUnit(Rules(), control->GetUnitFactory()->GetLocalUnit());
    EXPECT_FALSE(RowText(fromUnit).contains(QStringLiteral("Rule Condition")));
}

TEST_F(NetworkSceneTest, SelectingRunsTheCallbackOnceAndGreysTheRow)
{
    Open(HostServer);
    CConnectionListItem row(Rules(), Announcement(L"Row", 61));
    scene->addItem(&row);
    int calls = 0;
    // The callback counts its runs through a reference capture, so a second run would show as 2.
    row.SetCallbackOnSelecting([&calls] { ++calls; });
    EXPECT_TRUE(row.IsSelectable());
    QSignalSpy hovered(&row, &CConnectionListItem::Hovered);
    Hover(&row, true);
    ASSERT_EQ(hovered.count(), 1);
    // Hovering a selectable row emits Hovered with a non-null GameEditInfo pointer.
    EXPECT_NE(hovered.at(0).at(0).value<const GameEditInfo*>(), nullptr);

    row.GetSelectButton()->click();
    // The second click must not run the callback again, because the row stopped being selectable
    // after the first.
    row.GetSelectButton()->click();
    EXPECT_EQ(calls, 1);
    // Every text item of a selected row turns grey (180, 180, 180).
    for (const CSimpleTextItem* text : row.GetTexts())
        EXPECT_EQ(text->brush().color(), QColor(180, 180, 180));
    // A row that cannot be selected does not light up; leaving still tells.
    Hover(&row, true);
    // Still 1: hovering into a row that can no longer be selected emits nothing.
    EXPECT_EQ(hovered.count(), 1);
    Hover(&row, false);
    ASSERT_EQ(hovered.count(), 2);
    // Leaving emits Hovered with nullptr, so listeners can clear what they showed.
    EXPECT_EQ(hovered.at(1).at(0).value<const GameEditInfo*>(), nullptr);
    // The row lives on the stack, and a QGraphicsScene deletes the items it still holds when it is
    // destroyed, so the row must be taken out first.
    scene->removeItem(&row);
}

TEST_F(NetworkSceneTest, TheKeyboardStartsAtTheFieldTheSideNeeds)
{
    Open(HostClient);
    EXPECT_TRUE(scene->GetAddressBox()->hasFocus());
    scene->GetAddressBox()->setText(QStringLiteral("127.0.0.1"));
    // Return in the address field connects.
    QSignalSpy connects(scene, &CNetworkConnectionScene::ConnectPushed);
    // The address field still has the focus, so Return emits ConnectPushed exactly once.
    Key(Qt::Key_Return);
    EXPECT_EQ(connects.count(), 1);
}

TEST_F(NetworkSceneTest, TabGoesFromTheAddressToTheWayBackAndTheRowsAndEachShowsItsFocus)
{
    Open(HostClient);
    scene->Add(Announcement(L"Found", 91));
    // The expected Tab stops in order, starting after the address field that has the focus on
    // opening. The row's Select button comes last.
    const std::vector<QWidget*> order = {scene->GetPortBox(),
                                         scene->GetConnectButton(),
                                         scene->GetDetectButton(),
                                         scene->GetPlayerSettingsButton(),
                                         scene->GetRuleSettingsButton(),
                                         scene->FindRow(91)->GetSelectButton()};
    // Each stop shows that it has the focus: it looks other than before.
    std::vector<QImage> unfocused;
    // The snapshots are taken before any Tab, while none of these widgets has the focus.
    for (QWidget* widget : order) unfocused.push_back(widget->grab().toImage());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Key(Qt::Key_Tab);
        EXPECT_TRUE(order[i]->hasFocus()) << i;
        // Each stop must render differently once focused, so the focus is visible and not merely
        // held.
        EXPECT_NE(order[i]->grab().toImage(), unfocused[i]) << i;
    }
}

TEST_F(NetworkSceneTest, TheKeysTheCancelItemHadGoToTheFirstRowToSelectWhenItHides)
{
    Open(HostServer);
    // DisconnectState plus a connection message brings up the Cancel item, which takes the
    // keyboard from the connect button.
    scene->ChangeConnectionState(DisconnectState);
    scene->ShowConnectionMessage(QStringLiteral("Waiting"), 0);
    ASSERT_TRUE(scene->GetCancelItem()->isVisible());
    ASSERT_NE(scene->focusItem(), nullptr);
    EXPECT_FALSE(scene->GetConnectButton()->hasFocus());
    // The watcher is added first, so the focus must skip its disabled row and go to 41, the first
    // row that can be selected.
    scene->Add(Announcement(L"Watcher", 42, UnitWatching));
    scene->Add(Announcement(L"Player", 41));
    // A plain message replaces the connection notice and hides the Cancel item.
    scene->ShowMessage(QStringLiteral("Entered"), 0);
    EXPECT_FALSE(scene->GetCancelItem()->isVisible());
    EXPECT_TRUE(scene->FindRow(41)->GetSelectButton()->hasFocus());
    QSignalSpy selected(scene, &CNetworkConnectionScene::ItemSelected);
    Key(Qt::Key_Space);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).value<UnitHash>(), 41U);
}

TEST_F(NetworkSceneTest, WithoutARowToSelectTheKeysTheCancelItemHadGoBackToTheConnectionButton)
{
    Open(HostServer);
    scene->ChangeConnectionState(DisconnectState);
    scene->ShowConnectionMessage(QStringLiteral("Waiting"), 0);
    EXPECT_FALSE(scene->GetConnectButton()->hasFocus());
    // With no row to select, the focus returns to the connect button.
    scene->ShowMessage(QStringLiteral("Gone"), 0);
    EXPECT_TRUE(scene->GetConnectButton()->hasFocus());
}

TEST_F(NetworkSceneTest, AServerStartsAtTheConnectButton)
{
    Open(HostServer);
    // A server has no address to type, so it opens with the focus on Connect.
    EXPECT_TRUE(scene->GetConnectButton()->hasFocus());
    QSignalSpy connects(scene, &CNetworkConnectionScene::ConnectPushed);
    Key(Qt::Key_Return);
    EXPECT_EQ(connects.count(), 1);
}

} // namespace
} // namespace Marevane::Testing
