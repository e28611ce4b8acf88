// Value kinds, construction, accessors and strict equality.
#include "kestrel/value.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "kestrel/object.hpp"

namespace kestrel {
namespace {

using namespace std::string_literals;

// Two unrelated Object classes, so a cast to the wrong one can be tested.
class Thing : public Object {
 public:
  static std::shared_ptr<Thing> New() { return std::shared_ptr<Thing>(new Thing()); }
};

class OtherThing : public Object {
 public:
  static std::shared_ptr<OtherThing> New() { return std::shared_ptr<OtherThing>(new OtherThing()); }
};

// Releases nothing, so a handle may point at a local int.
void NoRelease(void*) {}
constexpr HandleKind kThing("thing");

// Integers and doubles share the Number kind. An empty date is still a Date and an empty handle
// still a Handle.
TEST(Value, EachKindHasItsLetter) {
  int target = 0;
  struct Case {
    Value value;
    Kind kind;
    char letter;
  };
  const Case cases[] = {
      {Value(), Kind::Nil, 'U'},
      {true, Kind::Logical, 'L'},
      {5, Kind::Number, 'N'},
      {2.5, Kind::Number, 'N'},
      {Date::FromYmd(2024, 1, 1), Kind::Date, 'D'},
      {Date(), Kind::Date, 'D'},
      {"x", Kind::Text, 'C'},
      {Array(), Kind::Array, 'A'},
      {Hash(), Kind::Hash, 'H'},
      {Closure(), Kind::Closure, 'B'},
      {Thing::New(), Kind::Object, 'O'},
      {Handle(kThing, &target, NoRelease), Kind::Handle, 'P'},
      {Handle(), Kind::Handle, 'P'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.kind(), c.kind) << c.letter;
    EXPECT_EQ(c.value.ValType(), c.letter);
  }
}

TEST(Value, ConstructsFromCppValues) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the value must keep its
  // integer form for the digits to survive.
  EXPECT_TRUE(Value(std::int64_t{9007199254740993}).AsNumber().IsInteger());
  EXPECT_EQ(Value(std::int64_t{9007199254740993}).AsNumber().AsInt(), 9007199254740993);
  EXPECT_EQ(Value(static_cast<unsigned short>(7)).AsNumber().AsInt(), 7);
  // A value built from a double is not an integer even when whole, so the kind of number follows
  // the C++ type, not the value.
  EXPECT_FALSE(Value(2.0).AsNumber().IsInteger());
  // The length comes from the std::string, so the NUL and the byte after it stay. A string_view
  // gives exactly its own length.
  EXPECT_EQ(Value("a\0b"s).AsText().size(), 3u);
  EXPECT_EQ(Value(std::string_view("abc", 2)).AsText(), "ab");
  // A null object pointer gives nil, not an Object value.
  EXPECT_TRUE(Value(std::shared_ptr<Thing>()).IsNil());
}

TEST(Value, AccessorsGiveNeutralValuesForOtherKinds) {
  const Value text("12");
  // Accessors of another kind give a neutral value instead of converting: "12" gives no number, 5
  // gives no text and 1 is not true.
  EXPECT_EQ(text.AsNumber(), Number());
  EXPECT_TRUE(text.AsDate().IsEmpty());
  EXPECT_FALSE(text.AsLogical());
  EXPECT_FALSE(text.AsHandle().HoldsObject());
  EXPECT_EQ(text.AsObject(), nullptr);
  EXPECT_EQ(Value(5).AsText(), "");
  EXPECT_FALSE(Value(1).AsLogical());
  // The array, hash and closure accessors of another kind throw std::bad_variant_access instead.
  EXPECT_THROW(Value().AsArray(), std::bad_variant_access);
  EXPECT_THROW(Value("a").AsHash(), std::bad_variant_access);
  EXPECT_THROW(Value(1).AsClosure(), std::bad_variant_access);
}

TEST(Value, TextIsWritableInPlace) {
  Value v("abc");
  // Text() gives a reference into the value, so the append lands in it.
  v.Text() += "def";
  EXPECT_EQ(v.AsText(), "abcdef");
}

// Copies of a text share its bytes, and no write through one value reaches another.
TEST(Value, TextCopiesShareTheirBytesAndKeepThem) {
  const std::string longText(100, 'x');
  Value original(longText);
  // Copying shares storage: both data pointers are equal and the use count is 2.
  const Value copy = original;
  EXPECT_EQ(copy.AsText().data(), original.AsText().data()) << "a copy copies no bytes";
  EXPECT_EQ(copy.AsSharedText().UseCount(), 2);

  // Text() on shared storage gives the writer its own copy first, so copy keeps the old bytes.
  original.Text() += "y";
  EXPECT_EQ(copy.AsText(), longText) << "Text() on a shared text writes a copy of its own";
  EXPECT_EQ(original.AsText(), longText + "y");

  const Value second = original;
  // AssignText on shared storage likewise leaves the other holder as it was.
  original.AssignText("rewritten");
  EXPECT_EQ(second.AsText(), longText + "y") << "a rewrite of a shared text makes a new one";
  EXPECT_EQ(original.AsText(), "rewritten");

  Value unique(longText);
  // With a single holder, AssignText rewrites in place, so the data pointer stays the same.
  const char* storage = unique.AsText().data();
  unique.AssignText("short");
  EXPECT_EQ(unique.AsText(), "short");
  EXPECT_EQ(unique.AsText().data(), storage) << "a text of its own is rewritten in its storage";

  Value number(5);
  // TextToOverwrite turns a value of another kind, here a number, into a text to be written.
  number.TextToOverwrite() = "now a text";
  EXPECT_EQ(number, Value("now a text"));
  EXPECT_EQ(Value(""), Value(std::string())) << "the empty text is one text however made";
  EXPECT_EQ(Value("abc"), Value(std::string("ab") + "c")) << "texts compare by their bytes";
}

// A rewrite of a text of its own gives the new bytes exactly, whatever the old and new
// lengths, also when the new bytes are a part of the old ones.
TEST(Value, AssignTextGivesTheNewBytesWhateverTheLengths) {
  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const std::string longText(40, 'x');
  const Case cases[] = {
      {"longer into short storage", "ab", "abcdefghij"},
      {"longer past the short form", "abc", longText + "yz"},
      {"shorter", longText, "short"},
      {"as long", "12345", "abcde"},
      {"to the empty text", longText, ""},
      {"from the empty text", "", "now"},
      {"with NUL bytes", "plain", std::string("a\0b\0", 4)},
  };
  for (const Case& c : cases) {
    Value v(c.before);
    v.AssignText(c.after);
    EXPECT_EQ(v.AsText(), c.after) << c.name;
    EXPECT_EQ(v.AsText().size(), c.after.size()) << c.name;
  }

  Value own(std::string("0123456789") + longText);
  // The new bytes come from the old ones: substr(5, 20) of "0123456789" plus 40 'x' is "56789"
  // followed by 15 'x', and its first three bytes are then "567".
  own.AssignText(std::string_view(own.AsText()).substr(5, 20));
  EXPECT_EQ(own.AsText(), "56789" + std::string(15, 'x')) << "a part of its own bytes";
  own.AssignText(std::string_view(own.AsText()).substr(0, 3));
  EXPECT_EQ(own.AsText(), "567");
}

// A value assigned to itself keeps what it holds, a text included.
TEST(Value, AnAssignmentToItselfKeepsTheValue) {
  Value text(std::string(30, 't'));
  const Value& sameText = text;
  // Assigning a value to itself leaves a single holder, use count 1, for texts and arrays alike.
  text = sameText;
  EXPECT_EQ(text.AsText(), std::string(30, 't'));
  EXPECT_EQ(text.AsSharedText().UseCount(), 1);
  Value array(Array{Value(1), Value("two")});
  const Value& sameArray = array;
  array = sameArray;
  ASSERT_EQ(array.AsArray().Len(), 2u);
  // Array indexes count from 1, so [2] is the second element.
  EXPECT_EQ(array.AsArray()[2], Value("two"));
  EXPECT_EQ(array.AsArray().UseCount(), 1);
}

// Holders share bytes only by copying: equal texts made apart, and empty texts, do not.
TEST(SharedText, SharesBytesOnlyWithItsCopies) {
  SharedText original(std::string("name"));
  SharedText copy = original;
  const SharedText apart(std::string("name"));
  EXPECT_TRUE(copy.SharesBytesWith(original));
  EXPECT_FALSE(apart.SharesBytesWith(original));
  // Texts made apart compare equal by their bytes without sharing storage.
  EXPECT_TRUE(apart == original) << "equal bytes all the same";
  EXPECT_FALSE(SharedText().SharesBytesWith(SharedText())) << "the empty text holds no bytes to share";
  // Writable gives the writer its own copy, so the original keeps "name".
  copy.Writable() += "s";
  EXPECT_FALSE(copy.SharesBytesWith(original)) << "a write gives the writer bytes of its own";
  EXPECT_EQ(original.str(), "name");
}

TEST(Value, ObjectsCastToTheirClassOnly) {
  const Value v(Thing::New());
  // As gives the object only when it is of that class or derives from it. It gives null for
  // another class or for a value that holds no object.
  EXPECT_NE(v.As<Thing>(), nullptr);
  EXPECT_EQ(v.As<OtherThing>(), nullptr);
  EXPECT_EQ(Value(5).As<Thing>(), nullptr);
}

TEST(Value, EqualityIsStrict) {
  const Array array{1, 2};
  const Hash hash;
  const auto thing = Thing::New();
  int target = 0;
  const Handle handle(kThing, &target, NoRelease);
  const Closure closure([](const Args&) { return Value(); });
  struct Case {
    const char* name;
    Value a, b;
    bool equal;
  };
  // Kinds never convert: nil differs from "", 0 and false, and true differs from 1. Numbers
  // compare by value whatever their form, so 1 equals 1.0. Texts compare every byte, NUL and
  // trailing blank included, and dates compare by day. Arrays, hashes, objects and handles compare
  // by identity, so equal contents made apart differ, but two empty handles are equal.
  const Case cases[] = {
      {"nil and nil", Value(), Value(), true},
      {"nil and empty text", Value(), "", false},
      {"nil and zero", Value(), 0, false},
      {"nil and false", Value(), false, false},
      {"same logical", true, true, true},
      {"logical and number", true, 1, false},
      {"integer and equal double", 1, 1.0, true},
      {"numbers of other format", Number::Real(2.0, 4, 9), 2, true},
      {"different numbers", 1, 2, false},
      {"number and its text", 1, "1", false},
      {"same text", "abc", "abc", true},
      {"trailing blank counts", "abc", "abc ", false},
      {"case counts", "abc", "ABC", false},
      {"bytes after NUL count", "a\0b"s, "a\0c"s, false},
      {"NUL counts for length", "a"s, "a\0"s, false},
      {"same day", Date::FromYmd(2024, 1, 1), Date::FromYmd(2024, 1, 1), true},
      {"other day", Date::FromYmd(2024, 1, 1), Date::FromYmd(2024, 1, 2), false},
      {"empty dates", Date(), Date(), true},
      {"same array", array, array, true},
      {"equal elements, other array", Array{1, 2}, Array{1, 2}, false},
      {"same hash", hash, hash, true},
      {"other hash", Hash(), Hash(), false},
      {"same object", thing, thing, true},
      {"other object", thing, Thing::New(), false},
      {"same handle", handle, handle, true},
      {"other handle", handle, Handle(kThing, &target, NoRelease), false},
      {"empty handles", Handle(), Handle(), true},
      {"empty handle and nil", Handle(), Value(), false},
      {"same closure", closure, closure, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.a == c.b, c.equal) << c.name;
}

TEST(Arg, ReadsArgumentsOneBased) {
  // Arg counts from 1 and gives nil for 0 or any index past the end, empty Args included.
  const Args args{Value("a"), Value(2)};
  EXPECT_EQ(Arg(args, 1), Value("a"));
  EXPECT_EQ(Arg(args, 2), Value(2));
  EXPECT_TRUE(Arg(args, 0).IsNil());
  EXPECT_TRUE(Arg(args, 3).IsNil());
  EXPECT_TRUE(Arg(Args{}, 1).IsNil());
  EXPECT_TRUE(Nil().IsNil());
}

}  // namespace
}  // namespace kestrel
