// The window's accessibility interfaces on Qt's offscreen platform: what a
// screen reader's bridge would read, asked directly. Tab and Enter through
// the real key events.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>
#include <regex>

#include "app/AccessView.h"
#include "app/FrmMain.h"
#include "app/QtTestApp.h"
#include "core/CribController.h"

namespace pegloft {
namespace {

using testing::PatienceMs;
using testing::RunUntil;

// Asks a real window what its accessibility interfaces answer and sends it key events, then
// compares the answers with the controller's state. The fixture gives each test a fresh, exposed
// window. Its helpers walk the root's children anew on every call, so they follow the screen when
// it changes from menu to table. One test starts a match through the press action and reads the
// table; the other moves the focus by keys.
class AccessWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<TfrmMain> w;

  void SetUp() override {
    w = std::make_unique<TfrmMain>();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->Controller().ConfigSound = false;
  }
  void TearDown() override { w.reset(); }

  QAccessibleInterface* Root() { return QAccessible::queryAccessibleInterface(w.get()); }
  std::vector<QAccessibleInterface*> Children() {
    std::vector<QAccessibleInterface*> out;
    QAccessibleInterface* root = Root();
    for (int i = 0; i < root->childCount(); ++i) out.push_back(root->child(i));
    return out;
  }
  // Returns the first child whose name and role both match exactly, or null when there is none, so
  // callers assert the result before using it.
  QAccessibleInterface* Named(const QString& name, QAccessible::Role role) {
    for (QAccessibleInterface* c : Children())
      if (c && c->text(QAccessible::Name) == name && c->role() == role) return c;
    return nullptr;
  }
};

TEST_F(AccessWindowTest, TheMenuIsReadAsButtonsAndPlayStartsAMatch) {
  QAccessibleInterface* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->role(), QAccessible::Window);
  ASSERT_EQ(root->childCount(), w->Access()->Count());

  QAccessibleInterface* muggins = Named("Muggins", QAccessible::CheckBox);
  ASSERT_NE(muggins, nullptr);
  EXPECT_TRUE(muggins->state().checkable);
  QAccessibleInterface* two = Named("2 players", QAccessible::RadioButton);
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(two->state().checked);
  // Children() lists the interfaces in child index order, so indexOfChild must undo child(i) here.
  const std::vector<QAccessibleInterface*> all = Children();
  EXPECT_EQ(all[root->indexOfChild(two)], two);

  QAccessibleInterface* play = Named("Play", QAccessible::Button);
  ASSERT_NE(play, nullptr);
  // Its rectangle is the region's, on the screen.
  const QRect r = play->rect();
  EXPECT_GT(r.width(), 0);
  // A hit test at the rectangle's centre must lead back to the same interface; both work in screen
  // coordinates.
  EXPECT_EQ(root->childAt(r.center().x(), r.center().y()), play);
  QAccessibleActionInterface* action = play->actionInterface();
  ASSERT_NE(action, nullptr);
  ASSERT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
  action->doAction(QAccessibleActionInterface::pressAction());
  // The mode is checked before the event loop first runs, so a press that acts at once costs no
  // wait.
  ASSERT_TRUE(RunUntil([&] { return w->Controller().Mode == mdPlaying; }, PatienceMs));

  // The table: the hand's cards by name, the board and the log as text.
  const std::regex card("(Ace|[2-9]|10|Jack|Queen|King) of (clubs|diamonds|hearts|spades)");
  int cards = 0;
  bool board = false;
  for (QAccessibleInterface* c : Children()) {
    const std::string name = c->text(QAccessible::Name).toStdString();
    // The whole name must match: "10 of hearts" counts, a caption with further words does not.
    if (c->role() == QAccessible::Button && std::regex_match(name, card)) ++cards;
    // Searching back from position 0 is a test for the prefix only, so whatever follows the scores
    // is left open.
    board |= c->role() == QAccessible::StaticText && name.rfind("You 0, Computer 0, ", 0) == 0;
  }
  EXPECT_EQ(cards, 6);
  EXPECT_TRUE(board);
  // LogItem serves as a child index, so the log has to keep that position among the children.
  QAccessibleInterface* log = Children()[LogItem];
  ASSERT_NE(log->textInterface(), nullptr);
  // The deal banner is the first line read out in a match.
  const std::string said = log->textInterface()->text(0, -1).toStdString();
  // Either player may deal first, so both banners are accepted.
  EXPECT_TRUE(said.rfind("Your deal\n", 0) == 0 || said.rfind("Computer deals\n", 0) == 0) << said;
}

TEST_F(AccessWindowTest, TabAndEnterReachTheControllerAndTheFocusIsExposed) {
  QAccessibleInterface* root = Root();
  EXPECT_EQ(root->focusChild(), nullptr) << "no focus before the keyboard is used";
  QTest::keyClick(w.get(), Qt::Key_Tab);
  QTest::keyClick(w.get(), Qt::Key_Tab);
  QAccessibleInterface* focused = root->focusChild();
  ASSERT_NE(focused, nullptr);
  EXPECT_EQ(focused->text(QAccessible::Name), "3 players");
  EXPECT_TRUE(focused->state().focused);
  QTest::keyClick(w.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(root->focusChild()->text(QAccessible::Name), "2 players");
  // Shift+Tab went back to "2 players", so one Tab returns to "3 players" and Space then chooses
  // it.
  QTest::keyClick(w.get(), Qt::Key_Tab);
  QTest::keyClick(w.get(), Qt::Key_Space);
  EXPECT_EQ(w->Controller().ConfigPlayers, 3);
  // The focus must stay on the chosen item, which now reads as checked.
  EXPECT_TRUE(root->focusChild()->state().checked);
}

}  // namespace
}  // namespace pegloft
