#include "BattleRun.h"
#include "ToolOptions.h"

#include "model/ComputerBrain.h"
#include "model/Random.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>

using namespace Marevane;

namespace {

// A battle leaves the brain of its last side installed; the console game's
// tests in this program expect the one they found.
class BattleRunTest : public ::testing::Test {
  protected:
    void SetUp() override { m_previous = ComputerAI::SetComputerAIFactory({}); }
    void TearDown() override { ComputerAI::SetComputerAIFactory(std::move(m_previous)); }

  private:
    ComputerAI::ComputerAIFactory m_previous;
};

} // namespace

// The driver's check resolves the name before the battle, and the battle
// writes into that folder as named. Before, the name was read again at the
// end: with the "tb\" the check accepted gone, the log went into "tb".
TEST_F(BattleRunTest, TheLogGoesIntoTheFolderTheCheckAcceptedOrNowhere)
{
    QTemporaryDir root;
    const QString name = root.path() + QStringLiteral("/tb\\");
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("tb")));
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("tb\\")));
    const LogFolderCheck check = CheckLogFolder(name);
    ASSERT_EQ(check.Problem, "");
    EXPECT_EQ(check.Folder, name);

    ASSERT_TRUE(QDir(root.path()).rmdir(QStringLiteral("tb\\")));
    BattleOptions options;
    options.Rows = options.Columns = 3;
    options.Seed = 1;
    options.LogDir = check.Folder;
    options.MaxRounds = 40;
    options.ResignChance = 0;
    options.PlainSides = {1, 2};
    SeedRandom(*options.Seed);
    std::ostringstream out;
    EXPECT_EQ(PlayBattle(options, out), 3) << out.str();
    EXPECT_NE(out.str().find(" log=\n"), std::string::npos) << out.str();
    EXPECT_TRUE(QDir(root.path() + QStringLiteral("/tb")).isEmpty());
}
