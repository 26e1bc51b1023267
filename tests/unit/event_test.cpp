/*
 * Exercises Event by having every handler append its own character to a string, so one comparison
 * checks both who was called and in what order. One test destroys a listener between raises, the
 * other edits the subscriptions from inside a handler.
 */
#include "engine/core/Event.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/World.h"

using namespace engine;

namespace {
struct Piece : Component {
  Event<Piece> OnPlaced;
};
}  // namespace

TEST(Events, RaiseInSubscriptionOrderAndSkipTheDestroyed) {
  World world;
  auto* piece = CreateGameObject("Piece")->AddComponent<Piece>();
  GameObject* listener = CreateGameObject("Listener");
  std::string order;
  Piece* seen = nullptr;
  piece->OnPlaced.Subscribe([&](Piece* sender, const EventArgs&) {
    order += "a";
    seen = sender;
  });
  piece->OnPlaced.Subscribe([&](Piece*, const EventArgs&) { order += "b"; }, listener);
  SubscriptionId c = piece->OnPlaced.Subscribe([&](Piece*, const EventArgs&) { order += "c"; });
  piece->OnPlaced.Raise(piece);
  EXPECT_EQ(order, "abc");
  EXPECT_EQ(seen, piece);

  piece->OnPlaced.Unsubscribe(c);
  Destroy(listener);  // marked: already skipped
  piece->OnPlaced.Raise(piece);
  EXPECT_EQ(order, "abca");
  world.Step(0.1);
  piece->OnPlaced.Raise(piece);
  EXPECT_EQ(order, "abcaa");
}

TEST(Events, HandlersMayChangeSubscriptionsWhileRaised) {
  World world;
  Event<void> e;
  std::string order;
  // Declared before the first handler because that handler captures it by reference; it gets its
  // real value before the first Raise.
  SubscriptionId second = 0;
  e.Subscribe([&](void*, const EventArgs&) {
    order += "1";
    e.Unsubscribe(second);  // the running raise still calls it, the next does not
    e.Subscribe([&](void*, const EventArgs&) { order += "3"; });
  });
  second = e.Subscribe([&](void*, const EventArgs&) { order += "2"; });
  e.Raise(nullptr);
  EXPECT_EQ(order, "12");
  order.clear();
  // This raise adds yet another "3" handler, which it does not call itself, so the result is "13"
  // and not "133".
  e.Raise(nullptr);
  EXPECT_EQ(order, "13");
}
