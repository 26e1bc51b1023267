// The colors game's rounds, objects and bags in a small world of their own: plain templates,
// three bags and three spawn points at known places, a remote round length of the test's
// choosing, and fingers fed through Input. And its pictures and spoken names on disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "adsdk/AdViews.h"
#include "adsdk/MobileAds.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/colors/ColorsGameManager.h"
#include "game/core/FirebaseManager.h"
#include "game/core/SoundManager.h"
#include "game/monetisation/AdsManager.h"
#include "scenes/colors/ColorsScenes.h"
#include "services/ConfigFile.h"
#include "support/AdsFixture.h"
#include "support/PuzzleFixture.h"

using namespace engine;

namespace {

// Overrides the one remote value these tests vary and inherits the rest. The number is handed over
// as given, with no range check, so limiting it is left to the code that reads it.
class FixedRoundLength : public FirebaseWrapperIOS {
 public:
  explicit FixedRoundLength(int64_t n) : n_(n) {}
  int64_t RoundLenghtColorsGame() override { return n_; }

 private:
  int64_t n_;
};

// Bag i lies straight below spawn point i, 500 units down. Columns are 600 apart, so with a snap
// distance of 200 the reach of two neighbouring bags (200 + 200) does not overlap, and a drop near
// one bag cannot count for another.
constexpr float kBagY = -300, kSpawnY = 200, kColumns[] = {-600, 0, 600};

class ColorsWorld : public testsupport::PuzzleWorld {
 protected:
  // Both values are static and outlive the test's world. Start() changes them, so they are put
  // back here; otherwise the next test in the process would begin with this test's remote values
  // and with the loading image turned off.
  ~ColorsWorld() override {
    FirebaseManager::SetInstance(nullptr);
    ColorsGameManager::StartWithLoadingImage = true;
  }

  // A template whose object has a 120 x 120 collider and remembers its template index.
  static ObjectTemplate Kind(int i) {
    std::string name = std::string("t").append(std::to_string(i));  // g++ 12 warns falsely on "t" + std::string&&
    // The lambda captures the name by value because the template is called long after Kind() has
    // returned. The index survives in NombreObjeto even when the object itself is renamed with its
    // color.
    return ObjectTemplate(name, [name](Transform* parent) {
      GameObject* go = CreateGameObject(name, parent);
      go->AddComponent<SpriteRenderer>();
      go->AddComponent<BoxCollider2D>()->size = {120, 120};
      go->AddComponent<ColorsGamePiece>()->NombreObjeto = name;
      return go;
    });
  }

  // The manager started (its first frame run); the first objects come 0.5 s later.
  ColorsGameManager* Start(int suffixes, int templates, int64_t roundLength = 3) {
    return Start(std::make_unique<FixedRoundLength>(roundLength), suffixes, templates);
  }
  // The same with remote values of the test's own.
  ColorsGameManager* Start(std::unique_ptr<IFirebaseWrapper> remote, int suffixes, int templates) {
    // The remote values and the loading flag are in place before the manager exists, and the lists
    // are filled before its first frame runs, so the manager finds its whole set-up ready when it
    // starts.
    FirebaseManager::SetInstance(std::move(remote));
    ColorsGameManager::StartWithLoadingImage = false;
    auto* m = CreateGameObject("ColorsGameManager")->AddComponent<ColorsGameManager>();
    const char* names[] = {"rojo", "azul", "amarillo", "verde", "naranja", "morado", "rosa"};
    // The table above holds seven names, so suffixes must be at most 7. Smaller counts take names
    // from the front: 2 gives rojo and azul.
    for (int i = 0; i < suffixes; ++i) m->SufijosColores.push_back(names[i]);
    for (int i = 0; i < templates; ++i) m->PiecesTemplate.push_back(Kind(i));
    for (int i = 0; i < 3; ++i) {
      GameObject* spawn = CreateGameObject("SpawnPoint" + std::to_string(i));
      spawn->GetTransform()->SetPosition({kColumns[i], kSpawnY, 0});
      m->SpawnPoints.push_back(spawn);
      GameObject* bag = CreateGameObject("Bag" + std::to_string(i));
      bag->GetTransform()->SetPosition({kColumns[i], kBagY, 0});
      m->Targets.push_back(bag->AddComponent<ColorsGameTarget>());
    }
    GameObject* next = CreateGameObject("NextButton");
    m->NextButton = next;
    // This single frame starts the manager, so on return the first round's colors and templates
    // are already chosen while no object has been made yet. Tests that check just the round's
    // set-up can read it at once.
    Frames(1, 1.0 / 60);
    return m;
  }

  static std::vector<std::string> RoundColorNames(const ColorsGameManager* m) {
    std::vector<std::string> out;
    for (const RoundColor& c : m->roundColors) out.push_back(c.ColorName);
    return out;
  }
  static std::vector<std::string> Names(const std::vector<ObjectTemplate>& ts) {
    std::vector<std::string> out;
    for (const ObjectTemplate& t : ts) out.push_back(t.Name());
    return out;
  }
  // Skips references whose object is gone. The result holds plain pointers, so it must not be used
  // after the round's objects are destroyed; a test that needs to look past that point keeps Ref
  // copies instead.
  static std::vector<ColorsGamePiece*> Active(const ColorsGameManager* m) {
    std::vector<ColorsGamePiece*> out;
    for (const Ref<ColorsGamePiece>& p : m->activePieces)
      if (p) out.push_back(p.Get());
    return out;
  }
  static Vec2 At(const Component* c) { return c->GetTransform()->Position().XY(); }
  static Vec2 BagOf(const ColorsGamePiece* p) { return p->target.Get()->GetTransform()->Position().XY(); }
  // Returns the first bag in Targets order that is not the object's own. Bags are compared as
  // objects and not by color, so with few suffixes the bag returned may have the same color as the
  // right one.
  static GameObject* OtherBag(const ColorsGameManager* m, const ColorsGamePiece* p) {
    for (const Ref<ColorsGameTarget>& t : m->Targets)
      if (t->GetGameObject() != p->target.Get()) return t->GetGameObject();
    return nullptr;
  }
  // Time moves in whole frames of 1/60 s, rounded to the nearest: 0.51 s is 30.6 frames and runs
  // 31, while 0.17 s is 10.2 and runs 10. Checks close to a deadline have to allow for that.
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60)), 1.0 / 60); }
  // The sequence's objects grown in (0.5 s wait, then the last one done at 0.6 + 0.5 s).
  void UntilGrown() { Seconds(1.2); }
  // A finger drags the object from its centre onto its own bag and lets go there.
  void Deliver(ColorsGamePiece* p, int finger = 0) {
    // Both places are read before the drag begins, because the object's own position changes as
    // soon as the finger moves it.
    Vec2 from = At(p), to = BagOf(p);
    DragTo(finger, from, to);
    Up(finger, to);
  }
};

// ---- round set-up ---------------------------------------------------------------------------

struct ColorCase {
  // Each inner list is one round, in playing order, and its three names are in bag order: entry i
  // belongs to Targets[i].
  int suffixes;
  std::vector<std::vector<std::string>> rounds;
};

class RoundColors : public ColorsWorld, public ::testing::WithParamInterface<ColorCase> {};

TEST_P(RoundColors, TakeTheNextThreeSuffixesAndWrap) {
  const ColorCase& c = GetParam();
  ColorsGameManager* m = Start(c.suffixes, 12);
  for (size_t r = 0; r < c.rounds.size(); ++r) {
    // Start() has already set up round 0, so InitializeGame() is called just for the later ones,
    // going straight to the next round without playing. With 7 suffixes the third round takes
    // indices 6, 0 and 1, which gives rosa, rojo, azul; with 2 the first takes 0, 1, 0 and the
    // second goes on with 1, 0, 1.
    if (r > 0) m->InitializeGame();
    EXPECT_EQ(RoundColorNames(m), c.rounds[r]) << "round " << r;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(m->Targets[i]->ColorSuffix(), c.rounds[r][i]);
      EXPECT_EQ(m->Targets[i]->GetGameObject()->Name(), "Bag_" + c.rounds[r][i]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Suffixes, RoundColors,
                         ::testing::Values(ColorCase{7,
                                                     {{"rojo", "azul", "amarillo"},
                                                      {"verde", "naranja", "morado"},
                                                      {"rosa", "rojo", "azul"},
                                                      {"amarillo", "verde", "naranja"}}},
                                           ColorCase{2, {{"rojo", "azul", "rojo"}, {"azul", "rojo", "azul"}}},
                                           ColorCase{1, {{"rojo", "rojo", "rojo"}}}));

TEST_F(ColorsWorld, WithTwoSuffixesEachObjectStillGoesOnlyIntoItsOwnBag) {
  // Two suffixes over three bags give rojo, azul, rojo, so bags 0 and 2 share a color. That makes
  // it visible whether a drop is matched by bag or merely by color name.
  ColorsGameManager* m = Start(2, 12, 1);
  UntilGrown();
  for (ColorsGamePiece* p : Active(m)) {
    int index = 0;
    while (m->Targets[index]->GetGameObject() != p->target.Get()) ++index;
    // The loop above has no end check: it relies on the object's target being one of the manager's
    // three bags. The index found then ties the bag to its entry in roundColors.
    EXPECT_EQ(p->RoundColor.ColorName, m->roundColors[index].ColorName);
  }
  // The first red object dropped on the other red bag is a miss.
  ColorsGamePiece* red = nullptr;
  for (ColorsGamePiece* p : Active(m))
    if (p->target.Get() == m->Targets[0]->GetGameObject()) red = p;
  ASSERT_NE(red, nullptr);
  // Bag 2 is 1200 units from bag 0, far beyond the snap distance, so the object's own bag cannot
  // catch it at the end of this drag.
  Vec2 from = At(red), wrong = At(m->Targets[2].Get());
  DragTo(0, from, wrong);
  Up(0, wrong);
  EXPECT_FALSE(red->IsPlaced);
}

TEST_F(ColorsWorld, TemplatesComeInShuffledOrderAndWrapAroundWithoutReshuffling) {
  ColorsGameManager* m = Start(7, 20);  // 9 objects a round
  // Taken after Start(), when the shuffle is already done, so the expected slices are positions in
  // the shuffled order and the test does not depend on what that order is.
  std::vector<std::string> shuffled = Names(m->PiecesTemplate);
  auto slice = [&](std::vector<int> idx) {
    std::vector<std::string> out;
    for (int i : idx) out.push_back(shuffled[i]);
    return out;
  };
  EXPECT_EQ(Names(m->roundTemplates), slice({0, 1, 2, 3, 4, 5, 6, 7, 8}));
  m->InitializeGame();
  EXPECT_EQ(Names(m->roundTemplates), slice({9, 10, 11, 12, 13, 14, 15, 16, 17}));
  m->InitializeGame();
  // The third round starts at 18, uses the last two templates and goes on from the front with
  // seven more. The index left for the next round is 18 + 9 - 20 = 7.
  EXPECT_EQ(Names(m->roundTemplates), slice({18, 19, 0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(m->pieceTemplateIndex, 7);
  EXPECT_EQ(Names(m->PiecesTemplate), shuffled);
}

// The warns field stands for exactly one log line naming the remote value; where it is false there
// must be none.
struct LengthCase {
  int64_t remote;
  int templates;
  int expected;
  bool warns;
};

class RemoteRoundLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RemoteRoundLength, IsClampedToWhatTheTemplatesCanFill) {
  const LengthCase& c = GetParam();
  testsupport::LogWatch log;
  EXPECT_EQ(ColorsGameManager::RoundLength(c.remote, c.templates), c.expected);
  EXPECT_EQ(log.Count("RoundLenghtColorsGame"), c.warns ? 1 : 0);
}

// The upper limit is the number of whole threes in the templates, and at least 1: 12 give 4, 20
// give 6, and 2 give 0, raised to 1. Zero and negative lengths also become 1. 2^40 has all its low
// 32 bits zero, so cutting it to 32 bits before clamping would give 1 instead of 6.
INSTANTIATE_TEST_SUITE_P(Values, RemoteRoundLength,
                         ::testing::Values(LengthCase{3, 12, 3, false}, LengthCase{1, 12, 1, false},
                                           LengthCase{4, 12, 4, false}, LengthCase{0, 12, 1, true},
                                           LengthCase{-5, 12, 1, true}, LengthCase{1000, 12, 4, true},
                                           LengthCase{int64_t{1} << 40, 20, 6, true}, LengthCase{2, 2, 1, true}));

TEST_F(ColorsWorld, FewerTemplatesThanOneSequenceStillMakeThreeObjects) {
  // Three objects from two templates means one template has to serve twice within the same
  // sequence.
  ColorsGameManager* m = Start(7, 2, 1);
  UntilGrown();
  EXPECT_EQ(Active(m).size(), 3u);
}

// ---- sequences ------------------------------------------------------------------------------

TEST_F(ColorsWorld, ObjectsGrowInOneAfterAnother) {
  ColorsGameManager* m = Start(7, 12);
  Seconds(0.51);
  std::vector<ColorsGamePiece*> ps = Active(m);
  ASSERT_EQ(ps.size(), 3u);
  struct Sample {
    double at;  // seconds after the objects were made
    float scale[3];
  };
  // Object k starts at k x 0.3 s and is whole 0.5 s later.
  const Sample samples[] = {
      {0.1, {-1, 0, 0}}, {0.45, {-1, -1, 0}}, {0.55, {1, -1, 0}}, {0.85, {1, 1, -1}}, {1.15, {1, 1, 1}}};
  double now = 0;
  for (const Sample& s : samples) {
    Seconds(s.at - now);
    now = s.at;
    for (int k = 0; k < 3; ++k) {
      float scale = ps[k]->GetTransform()->LocalScale().x;
      if (s.scale[k] < 0) {
        EXPECT_GT(scale, 0.0f) << "object " << k << " at " << s.at;
        EXPECT_LT(scale, 1.0f) << "object " << k << " at " << s.at;
      } else {
        EXPECT_NEAR(scale, s.scale[k], 1e-3) << "object " << k << " at " << s.at;
      }
    }
  }
}

TEST_F(ColorsWorld, ObjectsStandOnTheirSpawnPointsWithTheRoundsColors) {
  ColorsGameManager* m = Start(7, 12);
  UntilGrown();
  std::vector<std::string> colors;
  for (int k = 0; k < 3; ++k) {
    ColorsGamePiece* p = Active(m)[k];
    // A 120-high collider: the centre 60 above the spawn point.
    EXPECT_EQ(p->GetTransform()->Position(), (Vec3{kColumns[k], kSpawnY + 60, 0}));
    EXPECT_EQ(p->GetGameObject()->Name(), p->NombreObjeto + "_" + p->RoundColor.ColorName);
    EXPECT_EQ(p->SnapDistance, 200.0f);
    colors.push_back(p->RoundColor.ColorName);
  }
  // Sorted before comparing, because which color stands on which spawn point is not part of what
  // is checked; the three objects just have to cover the round's three colors once each.
  std::sort(colors.begin(), colors.end());
  EXPECT_EQ(colors, (std::vector<std::string>{"amarillo", "azul", "rojo"}));
}

TEST_F(ColorsWorld, RoundLengthOneIsOneSequenceAndThenTheCelebration) {
  ColorsGameManager* m = Start(7, 12, 1);
  UntilGrown();
  for (ColorsGamePiece* p : Active(m)) Deliver(p);
  EXPECT_FALSE(m->NextButton->ActiveSelf());
  Seconds(2.0);  // 0.5 + 0.1 + 0.1 + 0.2 + 1.2 = 2.1 s
  EXPECT_FALSE(m->NextButton->ActiveSelf());
  // Brings the time since the last delivery to 2.2 s. The two checks thus enclose the 2.1 s mark:
  // Next appearing too early fails the first, too late the second.
  Seconds(0.2);
  EXPECT_TRUE(m->NextButton->ActiveSelf());
  // Still three objects after the celebration, so no second sequence was begun.
  EXPECT_EQ(m->roundPieces.size(), 3u);
}

TEST_F(ColorsWorld, TheLastPlacementOfASequenceBringsTheNextThree) {
  ColorsGameManager* m = Start(7, 12, 2);
  UntilGrown();
  std::vector<ColorsGamePiece*> first = Active(m);
  Deliver(first[0]);
  Deliver(first[1]);
  // Twice the 0.5 s wait before a sequence, so a next one wrongly begun after two placements would
  // show up in the check below.
  Seconds(1.0);
  EXPECT_EQ(Active(m), first) << "nothing new while one is still open";
  Deliver(first[2]);
  Seconds(0.55);
  EXPECT_EQ(m->sequenceIndex, 3);
  // Three from each sequence: roundPieces keeps the placed objects, while activePieces moves on to
  // the new ones.
  EXPECT_EQ(m->roundPieces.size(), 6u);
  for (ColorsGamePiece* p : first) EXPECT_TRUE(p->IsPlaced) << "placed objects stay in their bags";
}

TEST_F(ColorsWorld, AfterNextTheOldObjectsAreGoneAndTheBagsShowNewColorsBeforeNewObjects) {
  ColorsGameManager* m = Start(7, 12, 1);
  UntilGrown();
  // Copied as Refs so that they can still be asked about their objects after these have been
  // destroyed; plain pointers would dangle.
  std::vector<Ref<ColorsGamePiece>> old(m->activePieces);
  for (ColorsGamePiece* p : Active(m)) Deliver(p);
  Seconds(2.2);
  m->NextButton_Clicked();
  // One frame is enough to clear the old objects and recolor the bags. The new round starts at
  // suffix 3, verde. With the 30 frames run further down, it makes the same 31 that the first
  // round needs before its objects appear.
  Frames(1, 1.0 / 60);
  for (const Ref<ColorsGamePiece>& p : old) EXPECT_FALSE(p) << "old objects destroyed";
  EXPECT_FALSE(m->NextButton->ActiveSelf());
  EXPECT_EQ(m->roundIndex, 1);
  EXPECT_EQ(m->Targets[0]->GetGameObject()->Name(), "Bag_verde");
  EXPECT_TRUE(m->activePieces.empty());
  Seconds(0.5);
  ASSERT_EQ(Active(m).size(), 3u);
  for (ColorsGamePiece* p : Active(m)) {
    const std::string& c = p->RoundColor.ColorName;
    EXPECT_TRUE(c == "verde" || c == "naranja" || c == "morado") << c;
  }
}

// ---- interstitials between rounds ----------------------------------------------------------

struct RoundAdsCase {
  const char* name;
  int64_t frequency;       // the remote AdsFrequenceColorsGame
  bool adsSwitch;          // the remote AdsDisabled
  std::vector<int> after;  // the rounds (from 1) an interstitial follows
};

class RoundInterstitials : public ColorsWorld, public ::testing::WithParamInterface<RoundAdsCase> {
 protected:
  RoundInterstitials() {
    services::ConfigFile::Clear();
    AdsManager::Initialize();  // the controller, not started: no game master, no ad location
    // A location from here on, so that the interstitials the test puts in place may show;
    // nothing is ever asked of it.
    services::ConfigFile::Set("AdServerUrl", "http://127.0.0.1:9");
  }
  ~RoundInterstitials() override {
    services::ConfigFile::Clear();
    AnalyticsManager::SetInstance(nullptr);
  }
  // A loaded interstitial, as the controller keeps one; it records the round it opened after
  // and whether Next was already on screen then.
  void ReadyInterstitial(ColorsGameManager* m, int round) {
    GoogleAdmobController* c = AdsManager::client();
    if (c->interstitialAd) c->interstitialAd->Destroy();
    auto ad = std::make_shared<adsdk::InterstitialAd>(std::make_shared<adsdk::AdContent>());
    ad->OnAdFullScreenContentOpened = [this, m, round] {
      shownAfter.push_back(round);
      nextShownFirst = nextShownFirst || m->NextButton->ActiveSelf();
    };
    c->interstitialAd = ad;
  }
  app::RunContext run;  // the ads of this case only; its overlays go while the world is still there
  std::vector<int> shownAfter;
  bool nextShownFirst = false;
};

TEST_P(RoundInterstitials, FollowEveryFrequencyRoundsAndNextComesInEveryCase) {
  const RoundAdsCase& c = GetParam();
  auto analytics = std::make_unique<testsupport::RecordedAnalytics>();
  // Ownership moves to AnalyticsManager below, and this plain pointer is kept to read the count.
  // It is used before the fixture's destructor drops the recorder.
  testsupport::RecordedAnalytics* recorded = analytics.get();
  AnalyticsManager::SetInstance(std::move(analytics));
  auto remote = std::make_unique<testsupport::RemoteValues>();
  remote->colorsGameFrequence = c.frequency;
  remote->colorsGameRoundLength = 1;
  remote->adsDisabled = c.adsSwitch;
  ColorsGameManager* m = Start(std::move(remote), 7, 12);
  for (int round = 1; round <= 6; ++round) {
    // An ad is ready in every round, so a round without one is due to the frequency or the switch
    // and not to a missing ad.
    ReadyInterstitial(m, round);
    UntilGrown();
    ASSERT_EQ(Active(m).size(), 3u) << "round " << round;
    for (ColorsGamePiece* p : Active(m)) Deliver(p);
    Seconds(2.2);  // the celebration: 0.5 + 0.1 + 0.1 + 0.2 + 1.2 s
    EXPECT_TRUE(m->NextButton->ActiveSelf()) << "round " << round;
    m->NextButton_Clicked();
    Frames(1, 1.0 / 60);
  }
  EXPECT_EQ(shownAfter, c.after);
  // One ad view is recorded for each interstitial that opened, and none for the rounds that passed
  // without one.
  EXPECT_EQ(recorded->adViews, static_cast<int>(c.after.size()));
  EXPECT_FALSE(nextShownFirst) << "the interstitial comes before Next";
}

INSTANTIATE_TEST_SUITE_P(
    Frequencies, RoundInterstitials,
    ::testing::Values(RoundAdsCase{"Default2", 2, false, {2, 4, 6}},
                      RoundAdsCase{"EveryRound", 1, false, {1, 2, 3, 4, 5, 6}},
                      RoundAdsCase{"Every3", 3, false, {3, 6}}, RoundAdsCase{"Zero", 0, false, {}},
                      // 2^32 + 2 is 2 in 32 bits: only a 64-bit remainder gives none in six rounds.
                      RoundAdsCase{"Beyond32Bits", (int64_t{1} << 32) + 2, false, {}},
                      RoundAdsCase{"RemoteAdsSwitchOn", 2, true, {}}),
    [](const ::testing::TestParamInfo<RoundAdsCase>& info) { return std::string(info.param.name); });

// ---- the child's hand -----------------------------------------------------------------------

TEST_F(ColorsWorld, ADropOnAnotherBagShakesThenSlidesBackAndCanBeRetriedAtOnce) {
  ColorsGameManager* m = Start(7, 12);
  UntilGrown();
  ColorsGamePiece* p = Active(m)[0];
  Vec3 start = p->GetStartPosition();
  // 400 above the other bag is twice the snap distance, so this drop is a plain miss that no bag
  // can pull in.
  Vec2 wrong = OtherBag(m, p)->GetTransform()->Position().XY() + Vec2{0, 400};  // out of snap reach
  DragTo(0, At(p), wrong);
  Up(0, wrong);
  Transform* t = p->GetTransform();
  EXPECT_FALSE(p->IsPlaced);
  // It shakes on the spot first...
  Seconds(0.25);
  EXPECT_NE(t->LocalRotation(), 0.0f);
  Seconds(0.2);  // 0.45 s after the release
  EXPECT_NEAR(t->Position().x, wrong.x, 1.0f);
  EXPECT_NEAR(t->Position().y, wrong.y, 1.0f);
  // ...then slides back, and is home 0.8 s after the release, upright.
  Seconds(0.2);
  // At 0.65 s the object must have left the drop point and be nearer its start, which tells a
  // slide under way from one that has not begun.
  EXPECT_GT(std::abs(t->Position().y - wrong.y), 1.0f);
  EXPECT_LT(std::abs(t->Position().y - start.y), std::abs(wrong.y - start.y));
  // 49 frames since the release in all, about 0.82 s, just past the 0.8 s at which the object has
  // to be home.
  Seconds(0.17);
  EXPECT_NEAR(t->Position().x, start.x, 0.5f);
  EXPECT_NEAR(t->Position().y, start.y, 0.5f);
  EXPECT_NEAR(t->LocalRotation(), 0.0f, 0.5f);

  // A second miss, grabbed again during its shake: the slide back must not pull it from the finger.
  DragTo(0, At(p), wrong);
  Up(0, wrong);
  Seconds(0.1);
  Down(0, wrong);
  // With the 0.1 s before the grab this reaches 0.8 s after the release, when an uncancelled slide
  // would already have carried the object home.
  Seconds(0.7);
  EXPECT_NEAR(t->Position().y, wrong.y, 1.0f) << "held by the finger";
  EXPECT_EQ(t->LocalRotation(), 0.0f);
  // The finger travels in quarters of the way. The division has to be in floating point: whole
  // numbers would give 0 for the first three steps and then one jump.
  for (int i = 1; i <= 4; ++i) Move(0, wrong + (BagOf(p) - wrong) * (i / 4.0f));
  Up(0, BagOf(p));
  EXPECT_TRUE(p->IsPlaced);
}

// A tap where the object stands (even one whose hand wanders a little, or on an object still
// sliding home) is a child's hello, not a miss: the object wiggles and says its color's name,
// never the no-no, and stands on its spawn point again. A real drop away from its bag is the
// miss. With a finger and with the mouse alike.
class ColorsHand : public ColorsWorld, public ::testing::WithParamInterface<testsupport::Hand> {};

TEST_P(ColorsHand, ATapIsNotAMissTheObjectWigglesAndSaysItsColor) {
  const testsupport::Hand hand = GetParam();
  SoundManager* sm = AddSoundManager();
  ColorsGameManager* m = Start(7, 12);
  m->NoNoSound = Clip(3.0);  // long: still playing when the test looks again
  UntilGrown();
  ColorsGamePiece* p = Active(m)[0];
  p->RoundColor.Audio = Clip(0.2);
  Transform* t = p->GetTransform();
  const Vec3 home = p->GetStartPosition();
  auto shots = [sm] { return sm->FXSource->PlayingOneShots(); };
  struct Case {
    const char* name;
    Vec2 wander;   // how far the hand moves before it lifts
    bool sliding;  // tapped while it slides home after a miss
  };
  const Case cases[] = {{"still", {0, 0}, false}, {"wandering", {22, -18}, false}, {"sliding home", {0, 0}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.sliding) {
      Carry(hand, At(p), At(p) + Vec2{0, 380});
      Lift(hand, At(p));
      Seconds(3.2);  // the miss and its no-no are over
      ASSERT_EQ(shots(), 0);
      Carry(hand, At(p), At(p) + Vec2{0, 380});
      Lift(hand, At(p));
      Seconds(0.6);  // shaken, now sliding (and its no-no still sounding)
      ASSERT_GT(std::abs(t->Position().y - home.y), 20.0f);
    }
    const int before = shots();
    Vec2 at = At(p);
    Press(hand, at);
    if (c.wander != Vec2{}) Slide(hand, at + c.wander);
    Lift(hand, at + c.wander);
    EXPECT_FALSE(p->IsPlaced);
    EXPECT_EQ(shots(), before + 1);  // its name...
    Seconds(0.15);
    EXPECT_NE(t->LocalRotation(), 0.0f);  // ...and a wiggle
    Seconds(0.35);
    EXPECT_EQ(shots(), before) << "the name is said; no no-no follows";
    Seconds(0.5);
    EXPECT_NEAR(t->LocalRotation(), 0.0f, 0.01f);
    EXPECT_NEAR(t->Position().x, home.x, 0.5f);
    EXPECT_NEAR(t->Position().y, home.y, 0.5f);
  }
  // Dropped away from its bag: the miss.
  Seconds(3.0);
  ASSERT_EQ(shots(), 0);
  Carry(hand, At(p), At(p) + Vec2{0, 300});
  Lift(hand, At(p));
  EXPECT_EQ(shots(), 1);
  Seconds(0.25);
  EXPECT_NE(t->LocalRotation(), 0.0f);
  Seconds(0.5);
  EXPECT_EQ(shots(), 1) << "the no-no plays on";
}

INSTANTIATE_TEST_SUITE_P(FingerAndMouse, ColorsHand,
                         ::testing::Values(testsupport::Hand::Finger, testsupport::Hand::Mouse),
                         [](const ::testing::TestParamInfo<testsupport::Hand>& info) {
                           return std::string(testsupport::Name(info.param));
                         });

TEST_F(ColorsWorld, APlacedObjectRisesThenFallsIntoItsBag) {
  ColorsGameManager* m = Start(7, 12);
  UntilGrown();
  ColorsGamePiece* p = Active(m)[1];
  // Set before the snap. It raises the resting place by 40 above the bag's centre, while the top
  // of the rise is measured from the bag itself, at 250.
  p->TargetOffsetY = 40;
  Vec2 bag = BagOf(p);
  Down(0, At(p));
  Move(0, bag + Vec2{150, 0});  // within 200: snaps while the finger is down
  EXPECT_TRUE(p->IsPlaced);
  // 29 frames, close to the top of the rise, hence the tolerance of 2. The 33 frames that follow
  // bring the total to about 1.03 s, when the object lies still and its position can be compared
  // exactly.
  Seconds(0.48);
  EXPECT_NEAR(p->GetTransform()->Position().y, bag.y + 250, 2.0f);
  Seconds(0.55);
  EXPECT_EQ(p->GetTransform()->Position(), (Vec3{bag.x, bag.y + 40, 0}));
  EXPECT_EQ(p->GetComponent<SpriteRenderer>()->SortingOrder(), 0);
  EXPECT_TRUE(p->target.Get()->ActiveSelf()) << "the bag stays shown";
  // The finger lifts only now, so the whole rise and fall ran while it was still down: the snap
  // does not wait for a release.
  Up(0, bag + Vec2{150, 0});
}

TEST_F(ColorsWorld, PressingAnObjectAlreadyInItsBagDoesNothing) {
  ColorsGameManager* m = Start(7, 12);
  UntilGrown();
  ColorsGamePiece* p = Active(m)[0];
  Deliver(p);
  // Long enough for the rise and fall to end, so the position read next is the final one and later
  // movement would come from the press.
  Seconds(1.2);
  Vec3 rest = p->GetTransform()->Position();
  Down(0, rest.XY());
  Move(0, rest.XY() + Vec2{300, 300});
  Up(0, rest.XY() + Vec2{300, 300});
  // Outlasts the 0.8 s that a miss takes to shake and slide back, so either would have altered the
  // position by now or left its trace in it.
  Seconds(1.0);
  EXPECT_EQ(p->GetTransform()->Position(), rest);
  EXPECT_EQ(p->GetTransform()->LocalRotation(), 0.0f) << "no miss shake";
  EXPECT_EQ(m->ActivePiece.Get(), nullptr);
}

TEST_F(ColorsWorld, ObjectsInTheHandsDrawAboveTheOthers) {
  ColorsGameManager* m = Start(7, 12);
  UntilGrown();
  std::vector<ColorsGamePiece*> ps = Active(m);
  auto order = [](ColorsGamePiece* p) { return p->GetComponent<SpriteRenderer>()->SortingOrder(); };
  Down(0, At(ps[2]));
  EXPECT_EQ(m->ActivePiece.Get(), ps[2]);
  EXPECT_EQ(order(ps[2]), 3);
  EXPECT_EQ(order(ps[0]), 0);
  // A second hand takes another: both held ones stay above the bags.
  Down(1, At(ps[0]));
  // ActivePiece holds one object, the one grabbed last, while the first is still in the other
  // hand. The drawing order of held objects therefore cannot follow from ActivePiece alone.
  EXPECT_EQ(m->ActivePiece.Get(), ps[0]);
  EXPECT_EQ(order(ps[0]), 3);
  EXPECT_EQ(order(ps[2]), 3);
  EXPECT_EQ(order(ps[1]), 0);
  Up(0, At(ps[2]));
  Up(1, At(ps[0]));
  EXPECT_EQ(m->ActivePiece.Get(), nullptr);
  // The order of a released object is checked after another has been grabbed; the test says
  // nothing about its order in between.
  Down(0, At(ps[1]));
  EXPECT_EQ(order(ps[2]), 0) << "let go: back with the others";
  Up(0, At(ps[1]));
}

}  // namespace

// ---- the art and the voices on disk -----------------------------------------------------------

namespace {

class ColorsAssets : public ::testing::TestWithParam<const char*> {
 protected:
  static void SetUpTestSuite() { Audio::Init(false); }
  // The path comes without its extension, and an empty result from FindFile means that no such
  // picture was found.
  static bool Svg(const std::string& path) { return !Resources::FindFile(path, {".svg"}).empty(); }
};

TEST_P(ColorsAssets, EveryObjectAndBothBagPicturesExistInTheColor) {
  const std::string color = GetParam();
  // EXPECT and not ASSERT, so one run lists every picture missing for the color instead of
  // stopping at the first.
  for (const char* kind : scenes::ObjectKinds())
    EXPECT_TRUE(Svg("colorsGame/objetos/" + std::string(kind) + "_" + color)) << kind << "_" << color;
  EXPECT_TRUE(Svg("colorsGame/bolso/bolso_" + color));
  EXPECT_TRUE(Svg("colorsGame/bolso/interior_" + color));
}

TEST_P(ColorsAssets, TheColorIsSpokenInEveryLanguage) {
  const std::string color = GetParam();
  for (const char* lang : {"", "_es", "_en", "_fr", "_pt", "_ar"}) {
    auto clip = Resources::Load<AudioClip>("colorsGame/sounds/" + color + lang);
    // Has to stop the test, since the length checks below dereference the clip. The first missing
    // language therefore hides the ones after it for this color.
    ASSERT_NE(clip, nullptr) << color << lang;
    // A word, cut tight: long enough to be heard whole, short enough not to drag the round.
    EXPECT_GT(clip->Length(), 0.3) << color << lang;
    EXPECT_LT(clip->Length(), 2.0) << color << lang;
  }
}

INSTANTIATE_TEST_SUITE_P(Colors, ColorsAssets,
                         ::testing::ValuesIn(scenes::ColorSuffixes().begin(), scenes::ColorSuffixes().end()));

}  // namespace
