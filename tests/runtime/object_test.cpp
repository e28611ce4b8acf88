// Objects: messages by name without regard to case, inheritance, the on-error fallback,
// class tests and class-wide data.
#include "kestrel/object.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kestrel/error.hpp"

namespace kestrel {
namespace {

// Test base class whose messages come from a method table chained to Object's. The constructor is
// protected, so every instance comes from New and is counted.
class TAnimal : public Object {
 public:
  // The std::shared_ptr is built from new rather than std::make_shared because make_shared cannot
  // reach the protected constructor.
  static std::shared_ptr<TAnimal> New(std::string name) {
    ++created;
    return std::shared_ptr<TAnimal>(new TAnimal(std::move(name)));
  }

  // Class-wide: how many animals were made, of any class.
  static inline int created = 0;

  std::string cName;

  // The table is a function-local static, built once on the first call and then shared by every
  // TAnimal. The parent is named as &Object::Methods(), a qualified call that bypasses virtual
  // dispatch, so it is Object's table and not the caller's own.
  const MethodTable& Methods() const override {
    static const MethodTable table = [this] {
      MethodTable t("TAnimal", &Object::Methods());
      t.Add<TAnimal>("Speak", [](TAnimal&, const Args&) { return Value("..."); });
      t.Add<TAnimal>("Name", [](TAnimal& self, const Args&) { return Value(self.cName); });
      // Arg counts from 1, so Arg(args, 1) is the first argument. The setter stores it in cName
      // and returns it, which is why Send("_name", {"Max"}) yields "Max".
      t.Add<TAnimal>("_Name", [](TAnimal& self, const Args& args) {
        self.cName = Arg(args, 1).AsText();
        return Arg(args, 1);
      });
      // Reads the static counter, so every instance, dog or animal, answers with the same
      // class-wide count.
      t.Add<TAnimal>("Created", [](TAnimal&, const Args&) { return Value(created); });
      return t;
    }();
    return table;
  }

 protected:
  explicit TAnimal(std::string name) : cName(std::move(name)) {}
};

// Chains its table to TAnimal's, so the messages it lacks (Name, _Name, Created) are found there.
// It overrides OnError to record unknown messages instead of raising.
class TDog : public TAnimal {
 public:
  // Increments the counter inherited from TAnimal, so TAnimal::created counts dogs too.
  static std::shared_ptr<TDog> New(std::string name) {
    ++created;
    return std::shared_ptr<TDog>(new TDog(std::move(name)));
  }

  // Every message no table holds, as it arrived.
  std::string lastMissing;
  Args lastArgs;

  const MethodTable& Methods() const override {
    static const MethodTable table = [this] {
      MethodTable t("TDog", &TAnimal::Methods());
      t.Add<TDog>("Speak", [](TDog&, const Args&) { return Value("Woof"); });
      // Send("fetch", {"ball"}) gives "fetched " + "ball" = "fetched ball".
      t.Add<TDog>("Fetch", [](TDog&, const Args& args) { return Value("fetched " + Arg(args, 1).AsText()); });
      return t;
    }();
    return table;
  }

 protected:
  explicit TDog(std::string name) : TAnimal(std::move(name)) {}

  // Overriding OnError replaces the default error. The test below shows that an assignment message
  // such as "_cColour" arrives here with its leading underscore.
  Value OnError(std::string_view message, const Args& args) override {
    lastMissing = std::string(message);
    lastArgs = args;
    return Value("missing");
  }
};

TEST(Object, SendFindsMethodsWithoutRegardToCase) {
  auto dog = TDog::New("Rex");
  for (const char* name : {"fetch", "FETCH", "Fetch", "fEtCh"}) {
    EXPECT_EQ(dog->Send(name, {Value("ball")}), Value("fetched ball")) << name;
  }
}

TEST(Object, DerivedClassesInheritAndOverride) {
  auto animal = TAnimal::New("Generic");
  auto dog = TDog::New("Rex");
  EXPECT_EQ(animal->Send("speak"), Value("..."));
  EXPECT_EQ(dog->Send("speak"), Value("Woof"));
  // "NAME" is not in TDog's table and is found in TAnimal's through the chain.
  EXPECT_EQ(dog->Send("NAME"), Value("Rex"));
  EXPECT_EQ(dog->Send("_name", {Value("Max")}), Value("Max"));
  EXPECT_EQ(dog->cName, "Max");
}

TEST(Object, UnknownMessagesGoToTheOnErrorMethod) {
  auto dog = TDog::New("Rex");
  EXPECT_EQ(dog->Send("Bark", {Value(1), Value("two")}), Value("missing"));
  EXPECT_EQ(dog->lastMissing, "Bark");
  ASSERT_EQ(dog->lastArgs.size(), 2u);
  // lastArgs is indexed from 0 here, so [1] is the second argument, while Arg below counts from 1.
  EXPECT_EQ(dog->lastArgs[1], Value("two"));

  EXPECT_EQ(dog->Send("_cColour", {Value("brown")}), Value("missing"));
  EXPECT_EQ(dog->lastMissing, "_cColour");
  EXPECT_EQ(Arg(dog->lastArgs, 1), Value("brown"));
}

TEST(Object, DefaultOnErrorRaisesMessageNotFound) {
  auto animal = TAnimal::New("Generic");
  try {
    // TAnimal keeps the default OnError, so Send raises Error. FAIL runs only if Send returns.
    animal->Send("Jump");
    FAIL() << "no error raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.subSystem, "BASE");
    EXPECT_EQ(e.subCode, 1004);
    EXPECT_EQ(e.description, "Message not found");
    EXPECT_NE(e.operation.find("Jump"), std::string::npos) << e.operation;
  }
  try {
    animal->Send("_nAge", {Value(3)});
    FAIL() << "no error raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.subCode, 1005);
    EXPECT_NE(e.operation.find("nAge"), std::string::npos) << e.operation;
    // For an assignment message the error names the field without its leading underscore.
    EXPECT_EQ(e.operation.find("_nAge"), std::string::npos) << e.operation;
  }
  // While this handler scope lives, the raised error goes to the handler and Send returns the
  // handler's value, 42.
  ErrorHandlerScope returning([](const Error&) { return Value(42); });
  EXPECT_EQ(animal->Send("Jump"), Value(42));
}

TEST(Object, KnowsItsClassAndItsBases) {
  auto dog = TDog::New("Rex");
  // ClassName gives the table's name in upper case. IsKindOf ignores case and walks the chain up
  // to OBJECT but never down, so an animal is no TDog.
  EXPECT_EQ(dog->ClassName(), "TDOG");
  EXPECT_TRUE(dog->IsKindOf("tdog"));
  EXPECT_TRUE(dog->IsKindOf("TAnimal"));
  EXPECT_TRUE(dog->IsKindOf("OBJECT"));
  EXPECT_FALSE(dog->IsKindOf("TCat"));
  auto animal = TAnimal::New("Generic");
  EXPECT_EQ(animal->ClassName(), "TANIMAL");
  EXPECT_FALSE(animal->IsKindOf("TDog"));
}

TEST(Object, ClassWideDataIsSharedByAllInstances) {
  // Other tests also create animals, in any order, so the count is checked relative to its value
  // here.
  const int before = TAnimal::created;
  auto a = TAnimal::New("a");
  auto b = TDog::New("b");
  EXPECT_EQ(TAnimal::created, before + 2);
  EXPECT_EQ(a->Send("Created"), Value(before + 2));
  EXPECT_EQ(b->Send("Created"), Value(before + 2));
}

TEST(Object, ValuesHoldObjectsByReference) {
  auto dog = TDog::New("Rex");
  const Value held(dog);
  // The Value holds the same object as dog, so a write through it shows in dog. As<TAnimal> also
  // succeeds because TDog derives from TAnimal.
  held.As<TDog>()->cName = "Max";
  EXPECT_EQ(dog->cName, "Max");
  EXPECT_EQ(held.AsObject()->Send("name"), Value("Max"));
  EXPECT_NE(held.As<TAnimal>(), nullptr);
}

}  // namespace
}  // namespace kestrel
