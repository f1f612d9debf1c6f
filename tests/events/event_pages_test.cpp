// The garage's event pages as the player meets them: the special card through a week, the
// weekend and pro pages with their locks, and the rebuilds at midnight and on focus return.
#include <string>

#include "events/calendar.h"
#include "events/challenge_setup.h"
#include "events/event_banner.h"
#include "events/events_fixture.h"
#include "events/events_report.h"
#include "events/pro_events.h"
#include "events/race_block.h"
#include "events/special_events.h"
#include "platform/scene/bound_event.h"
#include "platform/storage/stores.h"
#include "platform/ui/selectable.h"
#include "race/ui_timer.h"

namespace eventstest {
namespace {

class EventPagesTest : public EventsTest {
 protected:
  SpecialEvents* Open(DateTime at) {
    Clock::Set(at);
    Instantiate(Resources::Load("Events/SpecialEvents"));
    h.frame(2);
    SpecialEvents* s = SpecialEvents::Instance.get();
    EXPECT_NE(s, nullptr);
    return s;
  }
  static std::string Click(const SpecialEvents& s) {
    const auto& calls = s.EventButton->onClick.calls;
    return calls.size() == 1 ? calls[0].method : "?";
  }
  static void Win(int id, RaceChallengetype t) { MyPlayerPrefs::SetInt(CompletionKey(id, t), 1); }
  static bool Shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }
};

TEST_F(EventPagesTest, SaturdayShowsTheWeekendsHardMarksAndRejectsWhenAllAreWon) {
  MakeGameManager();
  SpecialEvents* s = Open(DateTime::Make(2027, 1, 9, 12));  // Saturday of table week 1
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->action(), "weekend");
  EXPECT_EQ(Click(*s), "ShowWeekend");
  EXPECT_TRUE(s->cleared());
  EXPECT_EQ(s->WeekendsName[1]->text, "#46 Weekend Opener");  // every label carries Friday's title
  EXPECT_EQ(s->Weekends[2]->Blockers.at(0), 46);

  Win(45, RaceChallengetype::Hard);
  Win(46, RaceChallengetype::Hard);
  Win(47, RaceChallengetype::Easy);  // an Easy win is no weekend mark
  s->Rebuild();
  EXPECT_TRUE(Shown(s->Compleet));
  EXPECT_TRUE(Shown(s->Compleet1));
  EXPECT_FALSE(Shown(s->Compleet2));
  EXPECT_FALSE(Shown(s->CompleetALL));
  EXPECT_EQ(s->action(), "weekend");

  Win(47, RaceChallengetype::Hard);
  s->Rebuild();
  EXPECT_EQ(s->action(), "reject");
  EXPECT_EQ(Click(*s), "Reject");
  EXPECT_TRUE(Shown(s->CompleetALL));
  EXPECT_FALSE(Shown(s->timer[0]->Art));
  EXPECT_EQ(MyPlayerPrefs::GetInt(CompletionKey(45, RaceChallengetype::Hard)), 1);
}

TEST_F(EventPagesTest, TheWeekendPageOpensBriefingsOnItselfAndLocksByTheRaceBelow) {
  SpecialEvents* s = Open(DateTime::Make(2027, 1, 8, 18));  // Friday
  ASSERT_NE(s, nullptr);
  s->ShowWeekend();
  leagueSetup* page = leagueSetup::Current();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->gameObject(), s->WeekendPage.get());
  EXPECT_FALSE(s->Menu->activeSelf());

  RaceBlock* sat = s->Weekends[1].get();
  EXPECT_TRUE(sat->Locked());  // waits for Friday's Easy
  EXPECT_EQ(sat->gameObject()->GetComponent<Button>()->onClick.calls.at(0).method, "Reject");
  Win(45, RaceChallengetype::Easy);
  sat->Refresh();
  EXPECT_FALSE(sat->Locked());
  EXPECT_EQ(sat->gameObject()->GetComponent<Button>()->onClick.calls.at(0).method, "EventBtn");

  sat->EventBtn();
  h.frame();
  ChallengeSetup* b = ChallengeSetup::Instance.get();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->Challenge_ID, 46);
  EXPECT_EQ(b->transform().parent(), &page->transform());
  EXPECT_FALSE(page->Menu->activeSelf());
  b->Exit();
  h.frame();
  EXPECT_TRUE(page->Menu->activeSelf());
}

TEST_F(EventPagesTest, TheCardMovesOnAtMidnightAndOnFocusReturn) {
  SpecialEvents* s = Open(DateTime::Make(2027, 1, 7, 23, 59, 58));  // Thursday, table week 1
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->action(), "race");
  EXPECT_EQ(s->day().dayRace, 44);
  EXPECT_EQ(Click(*s), "StartRace");
  EXPECT_EQ(s->timer[0]->_endTime, DateTime::Make(2027, 1, 8));
  h.seconds(3);  // the day's count-down ends and rebuilds the card
  EXPECT_EQ(s->day().weekday, 4);
  EXPECT_EQ(s->action(), "weekend");
  EXPECT_EQ(s->timer[0]->_endTime, DateTime::Make(2027, 1, 9));

  // The window comes back on the next Monday: a new week of the table (week 2) is cleared.
  Win(48, RaceChallengetype::Easy);
  Clock::Set(DateTime::Make(2027, 1, 11, 10));
  Engine::SendApplicationFocus(false);
  Engine::SendApplicationFocus(true);
  EXPECT_EQ(s->day().c, 2);
  EXPECT_EQ(s->day().dayRace, 48);
  EXPECT_FALSE(TierWon(48, RaceChallengetype::Easy));
}

TEST_F(EventPagesTest, BeforeTheStartWithoutCountDownsTheCardIsComingSoon) {
  Clock::Set(DateTime::Make(2017, 11, 30, 12));
  GameObject* go = GameObject::Create("Bare");
  auto* s = go->AddComponent<SpecialEvents>();
  for (int id = 41; id <= 54; ++id) s->DayEvent.push_back(id);
  h.frame();
  EXPECT_TRUE(s->built());
  EXPECT_FALSE(s->day().running);
  EXPECT_EQ(s->action(), "reject");
  EXPECT_FALSE(MyPlayerPrefs::HasKey("CurrentWeek"));
  EXPECT_NE(EventsReportJson(s, nullptr).find("\"state\": \"coming-soon\""), std::string::npos);
}

TEST_F(EventPagesTest, ProDaysChainOnAllThreeTiersOfTheDayBefore) {
  for (int id = 62; id <= 68; ++id) Win(id, RaceChallengetype::Easy);  // last cycle's, to be cleared
  SpecialEvents* s = Open(DateTime::Make(2027, 1, 5, 10));  // event week 414: set 1
  ASSERT_NE(s, nullptr);
  ProEvents* p = ProEvents::Instance.get();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->week().set, 1);
  ASSERT_EQ(p->DaysShown(), 7);
  EXPECT_FALSE(TierWon(62, RaceChallengetype::Easy));
  EXPECT_EQ(PrefsStore().GetInt("ProWeek", -1), 414);
  EXPECT_EQ(p->Timer[0]->_endTime, DateTime::Make(2027, 1, 11));
  EXPECT_EQ(p->Days[2]->TimerLock->_endTime, DateTime::Make(2027, 1, 6));
  EXPECT_EQ(p->Days[2]->StrBlokers, "63,63_Normal,63_Hard");
  EXPECT_EQ(p->Days[1]->gameObject()->GetComponentInChildren<Text>(true)->text, "#63  Pro event");

  EXPECT_FALSE(p->Days[0]->Locked());
  EXPECT_TRUE(p->Days[1]->Locked());
  Win(62, RaceChallengetype::Easy);
  Win(63, RaceChallengetype::Easy);
  Win(63, RaceChallengetype::Normal);
  EXPECT_TRUE(p->Days[2]->Locked());  // day 2 still lacks Hard
  Win(63, RaceChallengetype::Hard);
  EXPECT_FALSE(p->Days[2]->Locked());

  // A set shorter than the week hides the days it lacks.
  p->Race[1] = "62, 63";
  p->Rebuild();
  EXPECT_EQ(p->DaysShown(), 2);
  EXPECT_FALSE(p->Days[2]->gameObject()->activeSelf());
  EXPECT_NE(EventsReportJson(s, p).find("\"days\": [{\"race\": 62, \"locked\": false}, {\"race\": 63, \"locked\": true}]"),
            std::string::npos)
      << EventsReportJson(s, p);

  // The next week is off: the count-down's card goes, "coming soon" shows.
  Clock::Set(DateTime::Make(2027, 1, 12, 10));
  p->Rebuild();
  EXPECT_EQ(p->week().state, calendar::ProWeek::State::Off);
  EXPECT_TRUE(p->ComingSoon->activeSelf());
  EXPECT_FALSE(p->Timer[0]->transform().parent()->gameObject()->activeSelf());
  EXPECT_EQ(p->DaysShown(), 0);
}

TEST_F(EventPagesTest, BlankBlockerEntriesDoNotLockARace) {
  GameObject* go = GameObject::Create("Block");
  auto* b = go->AddComponent<RaceBlock>();
  b->Challenge_ID = 71;
  b->StrBlokers = "70, ,70_Normal,";
  Win(70, RaceChallengetype::Easy);
  EXPECT_TRUE(b->Locked());
  Win(70, RaceChallengetype::Normal);
  EXPECT_FALSE(b->Locked());
}

TEST_F(EventPagesTest, BannerShowsOnTheFourthVisitAndAfterEachNewSeriesWin) {
  Clock::Set(DateTime::Make(2027, 1, 5, 10));
  auto decide = [&] {
    GameObject* go = GameObject::Create("Banner");
    auto* b = go->AddComponent<JDMR_baner>();
    b->raceid = {41, 42, 43};
    bool shown = b->Decide();
    DestroyImmediate(go);
    return shown;
  };
  JDMR_baner::first = true;
  EXPECT_FALSE(decide());                 // the first visit of a process
  EXPECT_FALSE(decide());                 // visit 1: marks the series as seen, nothing won
  EXPECT_FALSE(decide());                 // 2
  EXPECT_FALSE(decide());                 // 3
  EXPECT_TRUE(decide());                  // 4: whatever the progress
  MyPlayerPrefs::SetInt("LastShowJDMR", -5);  // hand-edited below -1: reads as none shown
  Win(41, RaceChallengetype::Easy);
  EXPECT_TRUE(decide());
  EXPECT_EQ(MyPlayerPrefs::GetInt("LastShowJDMR"), 0);
  EXPECT_FALSE(decide());  // nothing new won
}

}  // namespace
}  // namespace eventstest
