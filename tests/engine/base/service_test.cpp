// The service registry and lifetime tokens: guards install and remove in
// order, nest, and a missing service stops the program with its name.
#include <gtest/gtest.h>

#include <memory>

#include "engine/base/lifetime.h"
#include "engine/base/service.h"

namespace {

// A stand-alone type to register as a service; `volume` tells one instance from another.
struct Speaker {
  int volume = 0;
};

TEST(Service, GuardInstallsForItsLifetimeAndNestedGuardsRestoreTheOuterOne) {
  EXPECT_FALSE(engine::Service<Speaker>::installed());
  Speaker outer{1};
  {
    // Given a reference, the guard installs the caller's own object, so `outer` must outlive it.
    engine::ServiceGuard<Speaker> outerGuard(outer);
    EXPECT_EQ(&engine::Service<Speaker>::get(), &outer);
    {
      auto shared = std::make_shared<Speaker>(Speaker{2});
      std::weak_ptr<Speaker> watch = shared;
      // After the move the guard holds the sole share. The weak pointer can thus show that the
      // object stays alive while installed.
      engine::ServiceGuard<Speaker> inner(std::move(shared));
      EXPECT_EQ(engine::Service<Speaker>::get().volume, 2);
      EXPECT_FALSE(watch.expired());  // the guard keeps its share
    }
    EXPECT_EQ(&engine::Service<Speaker>::get(), &outer);
  }
  // `find()` answers null for a missing service, where `get()` aborts.
  EXPECT_EQ(engine::Service<Speaker>::find(), nullptr);
}

TEST(ServiceDeathTest, AskingForAMissingServiceNamesItAndAborts) {
  EXPECT_DEATH(engine::Service<Speaker>::get(), "service not installed: .*Speaker");
}

// Ends the outer guard while the inner one is still installed, the reverse of the required order.
// The `unique_ptr` makes that early end possible. It is called inside a death test, so the abort
// happens in a child process.
void removeOuterGuardFirst() {
  Speaker a, b;
  auto outer = std::make_unique<engine::ServiceGuard<Speaker>>(a);
  engine::ServiceGuard<Speaker> inner(b);
  outer.reset();
}

TEST(ServiceDeathTest, RemovingAnOuterGuardFirstAborts) {
  EXPECT_DEATH(removeOuterGuardFirst(), "out of order: .*Speaker");
}

TEST(Lifetime, TokensExpireWithTheirLifetimeOrItsResetAndUnboundOnesNever) {
  engine::LifetimeToken unbound;
  EXPECT_TRUE(unbound.alive());
  EXPECT_TRUE(unbound.isNone());
  // Two unbound tokens are not the same, since neither belongs to a lifetime.
  EXPECT_FALSE(unbound.sameAs(engine::LifetimeToken{}));

  auto lifetime = std::make_unique<engine::Lifetime>();
  const engine::LifetimeToken first = lifetime->token();
  EXPECT_TRUE(first.alive());
  EXPECT_TRUE(first.sameAs(lifetime->token()));
  // A reset expires the tokens handed out so far, while the lifetime goes on and issues new ones.
  lifetime->reset();
  const engine::LifetimeToken second = lifetime->token();
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(second.alive());
  EXPECT_FALSE(first.sameAs(second));
  lifetime.reset();
  EXPECT_TRUE(second.expired());
  EXPECT_TRUE(unbound.alive());
}

}  // namespace
