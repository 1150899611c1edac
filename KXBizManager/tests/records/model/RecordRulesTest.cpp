// Copy and clear rules of the business records: which fields an operation takes from the source,
// keeps, or resets. Each record is filled so that its target, source and default values all
// differ, the operation runs, and every field is compared against the rule table. Lists a record
// owns are checked separately (the sanitizer build reports leaks and double deletes).

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RecordFieldVisit.h"

namespace {

using recordtest::Visit;
using FieldDump = std::map<std::string, std::string>;

// Gives stable addresses to put into pointer lists. The static array exists once per type T and
// lives until the program ends, so nothing has to be freed and the same index gives the same
// pointer in every dump. The index must be 0, 1 or 2.
template <class T>
T* Pool(int index) {
    static T pool[3];
    return &pool[index];
}

// Fills every field with a value that tells this record ('T' target or 'S' source) apart from
// the other and from the defaults.
struct Filler {
    // The fillers below test for 'T' alone, so another letter gets the source's numbers, flags and
    // lists.
    char tag;
    // Position of the current field. All overloads advance it, whatever the field type, so two
    // numeric fields of one record do not share a value.
    int index = 0;

    void operator()(const char* name, std::string& text) {
        // The field name is part of the text, so a value copied from the wrong field is noticed as
        // well: "T.orderType" in the target, "S.orderType" in the source.
        text = std::string(1, tag) + "." + name;
        ++index;
    }
    // Target numbers start at 100 and source numbers at 200. The ranges stay apart while a record
    // has at most 100 fields; the longest has 59, so target values end at 158.
    void operator()(const char*, int32_t& number) { number = (tag == 'T' ? 100 : 200) + index++; }
    void operator()(const char*, int64_t& number) {
        // Both bases are above the 32-bit range, so a value that was narrowed to 32 bits on the
        // way would not match.
        number = (tag == 'T' ? 10'000'000'000 : 20'000'000'000) + index++;
    }
    // Whole steps are added to 1.25 or 2.5, so target values end in .25 and source values in .5.
    // They cannot meet at any position, and neither can be 0.
    void operator()(const char*, double& number) { number = (tag == 'T' ? 1.25 : 2.5) + index++; }
    void operator()(const char*, bool& flag) {
        // A flag has two values for three origins. Target and source are kept different, which
        // means one of them equals the default.
        flag = tag == 'T';
        ++index;
    }
    template <class R>
    void operator()(const char*, std::vector<R*>& list) {
        // The lists differ in length as well as in addresses: one entry for the target, two others
        // for the source. An empty default differs from both.
        list = tag == 'T' ? std::vector<R*>{Pool<R>(0)} : std::vector<R*>{Pool<R>(1), Pool<R>(2)};
        ++index;
    }
};

// Turns the fields into text, so that values of different types can be compared and printed in one
// way. It writes into a map owned by the caller, which must outlive it.
struct Dumper {
    FieldDump& out;

    // The quotes make an empty text visible in a failure message and keep the text "1" apart from
    // the number 1. For a string this overload wins over the template below because it is not a
    // template.
    void operator()(const char* name, const std::string& text) { out[name] = '"' + text + '"'; }
    // Takes the numbers and flags, with flags written as 0 or 1. The default stream precision of
    // six digits is enough for the filled doubles, such as 60.5.
    template <class N>
    void operator()(const char* name, const N& number) {
        std::ostringstream s;
        s << number;
        out[name] = s.str();
    }
    // More specialized than the number template, so pointer vectors land here. The addresses are
    // written rather than the contents: two lists are equal only if they point to the same objects
    // in the same order. An empty list gives just "list".
    template <class R>
    void operator()(const char* name, const std::vector<R*>& list) {
        std::ostringstream s;
        s << "list";
        for (const R* p : list) {
            s << ' ' << static_cast<const void*>(p);
        }
        out[name] = s.str();
    }
};

// Records of one type always give the same set of names, so a field found in one dump can be
// looked up in another with at(). The parameter is not const because Visit takes a plain
// reference.
template <class R>
FieldDump DumpOf(R& record) {
    FieldDump dump;
    Dumper dumper{dump};
    Visit(record, dumper);
    return dump;
}

// Where a field's value must come from after the operation: Target is what it held before, Source
// the other record's value, Fresh what a newly constructed record holds, and Text the literal
// given with the rule.
enum class From { Target, Source, Fresh, Text };
struct Exception {
    const char* field;
    From from;
    // Read only for From::Text; the other kinds leave it empty.
    const char* text = "";
};

// Runs op(target, source) on filled records and checks every field: the exceptions' fields as
// they say, every other field as `others` says.
template <class R>
void ExpectRule(const char* what, const std::function<void(R&, R&)>& op, From others,
                std::initializer_list<Exception> exceptions) {
    R target;
    R source;
    // Is never filled, so its dump shows what the constructor sets. Defaults other than zero, such
    // as the -9999 limits, thus need no entry of their own in a rule.
    R fresh;
    Filler fillTarget{'T'};
    Filler fillSource{'S'};
    Visit(target, fillTarget);
    Visit(source, fillSource);
    // All three expected dumps are taken before the operation runs. The target's old values would
    // be gone afterwards, and a change the operation made to the source would otherwise slip into
    // the expectation.
    const FieldDump before = DumpOf(target);
    const FieldDump sourceDump = DumpOf(source);
    const FieldDump freshDump = DumpOf(fresh);
    op(target, source);
    const FieldDump after = DumpOf(target);

    std::map<std::string, Exception> rules;
    for (const Exception& e : exceptions) {
        // A misspelt field name would match nothing and leave its exception without effect, so it
        // fails here. ASSERT returns from the function at once, and the comparison is then not
        // made.
        ASSERT_TRUE(before.count(e.field)) << what << ": no field " << e.field;
        rules.emplace(e.field, e);
    }
    std::string mismatches;
    for (const auto& [field, value] : after) {
        const auto rule = rules.find(field);
        // A field without an exception follows the general rule. That general rule must not be
        // From::Text, because the text is read from the exception found here.
        const From from = rule == rules.end() ? others : rule->second.from;
        std::string expected;
        switch (from) {
            case From::Target:
                expected = before.at(field);
                break;
            case From::Source:
                expected = sourceDump.at(field);
                break;
            case From::Fresh:
                expected = freshDump.at(field);
                break;
            case From::Text:
                // Quoted the way Dumper writes strings, so this rule fits text fields only: a
                // number 0 is dumped as 0 and would not equal "0" in quotes.
                expected = '"' + std::string(rule->second.text) + '"';
                break;
        }
        if (value != expected) {
            // Differences are collected instead of failing at the first one, so a single run lists
            // all fields that break the rule.
            mismatches += "  " + field + " = " + value + ", expected " + expected + "\n";
        }
    }
    EXPECT_TRUE(mismatches.empty()) << what << ":\n" << mismatches;
}

// Makes plain assignment fit the op(target, source) form. The source is not const only because the
// signature asks for it.
template <class R>
void Assign(R& target, R& source) {
    target = source;
}

TEST(RecordRules, OrderRecords) {
    // relatedOrders and spareText4 survive a clear. Code that reuses an order record has to reset
    // these two itself if it needs them empty.
    ExpectRule<COrderInfo>("COrderInfo::Clear", [](auto& t, auto&) { t.Clear(); }, From::Fresh,
                           {{"relatedOrders", From::Target}, {"spareText4", From::Target}});
    ExpectRule<COrderInfo>("COrderInfo::ClearItem", [](auto& t, auto&) { t.ClearItem(); },
                           From::Fresh,
                           {{"relatedOrders", From::Target}, {"spareText4", From::Target}});
    // The unary plus turns each lambda into a plain function pointer. Lambdas have distinct types,
    // and the braced list needs one common type. Both copy methods are held to the same table.
    for (auto copy : {+[](COrderInfo&t, COrderInfo&s) { t.DataCopy(s); },
                      +[](COrderInfo&t, COrderInfo&s) { t.DataCopy2(s); }}) {
        ExpectRule<COrderInfo>("COrderInfo::DataCopy", copy, From::Source,
                               {{"relatedOrders", From::Target},
                                {"spareText3", From::Target},
                                {"spareText4", From::Target}});
    }
    // Assignment takes everything, including the relatedOrders pointers and the two spare texts
    // that DataCopy leaves, so the two ways of copying are not interchangeable.
    ExpectRule<COrderInfo>("COrderInfo copy", Assign<COrderInfo>, From::Source, {});

    // No exceptions for relay orders: clearing resets and copying takes all visited fields.
    ExpectRule<CRelayOrderInfo>("CRelayOrderInfo::Clear", [](auto& t, auto&) { t.Clear(); },
                                From::Fresh, {});
    ExpectRule<CRelayOrderInfo>("CRelayOrderInfo::DataCopy",
                                [](auto& t, auto& s) { t.DataCopy(s); }, From::Source, {});

    // Besides the two fields the order part keeps, trailFlg and the expiration types of legs 2 and
    // 3 stay as they were. ClearItem below follows the same table.
    ExpectRule<CLinkOrderInfo>("CLinkOrderInfo::Clear", [](auto& t, auto&) { t.Clear(); },
                               From::Fresh,
                               {{"relatedOrders", From::Target},
                                {"spareText4", From::Target},
                                {"trailFlg", From::Target},
                                {"expirationType2", From::Target},
                                {"expirationType3", From::Target}});
    ExpectRule<CLinkOrderInfo>("CLinkOrderInfo::ClearItem", [](auto& t, auto&) { t.ClearItem(); },
                               From::Fresh,
                               {{"relatedOrders", From::Target},
                                {"spareText4", From::Target},
                                {"trailFlg", From::Target},
                                {"expirationType2", From::Target},
                                {"expirationType3", From::Target}});
    // Not the same exceptions as for clearing: expirationType2 and expirationType3 are copied,
    // while expirationDatetime3 keeps the target's value. spareText3 is reset by Clear but not
    // taken by a copy.
    ExpectRule<CLinkOrderInfo>("CLinkOrderInfo::DataCopy", [](auto& t, auto& s) { t.DataCopy(s); },
                               From::Source,
                               {{"relatedOrders", From::Target},
                                {"spareText3", From::Target},
                                {"spareText4", From::Target},
                                {"trailFlg", From::Target},
                                {"expirationDatetime3", From::Target}});
}

TEST(RecordRules, CloseConditions) {
    ExpectRule<CClosePositionCondition>("CClosePositionCondition::Clear",
                                        [](auto& t, auto&) { t.Clear(); }, From::Fresh,
                                        {{"version", From::Target}});
    // The version stays with the target. A copy made into a new condition therefore has an empty
    // version, which the ownership test on link orders relies on.
    ExpectRule<CClosePositionCondition>("CClosePositionCondition::DataCopy",
                                        [](auto& t, auto& s) { t.DataCopy(s); }, From::Source,
                                        {{"version", From::Target}});
    ExpectRule<CClosePositionCondition>("CClosePositionCondition copy",
                                        Assign<CClosePositionCondition>, From::Source, {});
    // The general rule is Target here: clearing the derived record resets its own three fields and
    // leaves the inherited contract and condition fields alone.
    ExpectRule<CCloseCondition>(
        "CCloseCondition::Clear", [](auto& t, auto&) { t.Clear(); }, From::Target,
        {{"closeQty", From::Fresh}, {"closeValue2", From::Fresh}, {"closeValue3", From::Fresh}});
    ExpectRule<CCloseCondition>("CCloseCondition copy", Assign<CCloseCondition>, From::Source, {});

    // The defaults themselves: the three limits start at -9999, not 0.
    const CCloseCondition fresh;
    EXPECT_EQ(fresh.conditionLimit1, -9999);
    EXPECT_EQ(fresh.conditionLimit2, -9999);
    EXPECT_EQ(fresh.conditionLimit3, -9999);
    EXPECT_EQ(fresh.closeQty, 0);
}

TEST(RecordRules, ParameterBlocks) {
    // Prices, quantities and the trail distance must come back as the text "0", stated literally
    // and not taken from the constructor, while tailText1 is kept. The list is named because both
    // clear methods have to obey it.
    const std::initializer_list<Exception> registerRule = {
        {"tailText1", From::Target},    {"orderPrice", From::Text, "0"},
        {"orderQty", From::Text, "0"},  {"orderPrice2", From::Text, "0"},
        {"orderQty2", From::Text, "0"}, {"orderPrice3", From::Text, "0"},
        {"orderQty3", From::Text, "0"}, {"trailDistance", From::Text, "0"},
        {"spareText5", From::Text, "0"}};
    ExpectRule<CLinkRegisterOrderInfo>(
        "CLinkRegisterOrderInfo::ClearAll", [](auto& t, auto&) { t.ClearAll(); }, From::Fresh,
        registerRule);
    ExpectRule<CLinkRegisterOrderInfo>(
        "CLinkRegisterOrderInfo::ClearItem", [](auto& t, auto&) { t.ClearItem(); }, From::Fresh,
        registerRule);
    // The text part carries every field of the block but its close conditions, so a part of a
    // split order copied from it leaves out none.
    ExpectRule<CLinkRegisterOrderInfo>("CLinkRegisterOrderInfo::Texts copy",
                                       [](auto& t, auto& s) { t.Texts() = s.Texts(); },
                                       From::Source, {});

    // Only the two price texts are pinned to "0" here; the quantities follow the constructor's
    // value, unlike in the register block's table.
    const std::initializer_list<Exception> modifyRule = {{"modifyTailText", From::Target},
                                                         {"orderPrice", From::Text, "0"},
                                                         {"changeOrderPrice", From::Text, "0"}};
    ExpectRule<CLinkModifyOrderInfo>(
        "CLinkModifyOrderInfo::ClearAll", [](auto& t, auto&) { t.ClearAll(); }, From::Fresh,
        modifyRule);
    ExpectRule<CLinkModifyOrderInfo>(
        "CLinkModifyOrderInfo::ClearItem", [](auto& t, auto&) { t.ClearItem(); }, From::Fresh,
        modifyRule);
}

TEST(RecordRules, Positions) {
    // Clear keeps the decimal count of the conversion price, but DataCopy below overwrites it.
    // positionSpareText is left alone by both and moves only with plain assignment.
    ExpectRule<CPositionData>("CPositionData::Clear", [](auto& t, auto&) { t.Clear(); },
                              From::Fresh,
                              {{"conversionPriceDecimalToBaseCurrency", From::Target},
                               {"positionSpareText", From::Target}});
    ExpectRule<CPositionData>("CPositionData::DataCopy", [](auto& t, auto& s) { t.DataCopy(s); },
                              From::Source, {{"positionSpareText", From::Target}});
    ExpectRule<CPositionData>("CPositionData copy", Assign<CPositionData>, From::Source, {});
    // The position lists are not exceptions, so clearing must empty them, as in a new record.
    ExpectRule<CPositionSumData>("CPositionSumData::Clear", [](auto& t, auto&) { t.Clear(); },
                                 From::Fresh,
                                 {{"conversionPriceDecimalToBaseCurrency", From::Target}});
    // Copies the figures but not the lists, so the target goes on pointing to its own positions
    // next to the source's totals.
    ExpectRule<CPositionSumData>("CPositionSumData::DataCopy",
                                 [](auto& t, auto& s) { t.DataCopy(s); }, From::Source,
                                 {{"buyPositions", From::Target}, {"sellPositions", From::Target}});
}

// For the register and modify blocks, whose lists own CCloseCondition objects. The version is set
// so that a condition can be told from one that DataCopy produced.
std::unique_ptr<CCloseCondition> NewCondition(const char* contractId, const char* version) {
    auto condition = std::make_unique<CCloseCondition>();
    condition->contractId = contractId;
    condition->version = version;
    return condition;
}

// The same for CLinkOrderInfo, whose list owns the base type.
std::unique_ptr<CClosePositionCondition> NewPositionCondition(const char* contractId,
                                                              const char* version) {
    auto condition = std::make_unique<CClosePositionCondition>();
    condition->contractId = contractId;
    condition->version = version;
    return condition;
}

TEST(RecordOwnership, LinkOrderCopyAppendsFreshCopiesOfTheCloseConditions) {
    CLinkOrderInfo target;
    target.closeConditions.push_back(NewPositionCondition("C0", "v0"));
    // The plain pointer remembers which object was there first. It stays valid when the vector
    // grows, because only the owning pointers move and not the objects.
    const CClosePositionCondition* held = target.closeConditions[0].get();
    CLinkOrderInfo source;
    source.closeConditions.push_back(NewPositionCondition("C1", "v1"));
    // An empty slot between two conditions: the copy must skip it, so one held and two copied
    // conditions make 3, not 4.
    source.closeConditions.push_back(nullptr);
    source.closeConditions.push_back(NewPositionCondition("C2", "v2"));
    // Differs from the default of -9999, so finding 7 in the copy proves the value was taken over.
    source.closeConditions[0]->conditionLimit2 = 7;

    target.DataCopy(source);
    // ASSERT, because the lines below index the list up to 2.
    ASSERT_EQ(target.closeConditions.size(), 3u);
    EXPECT_EQ(target.closeConditions[0].get(), held);
    EXPECT_EQ(held->version, "v0");
    for (std::size_t i = 1; i < 3; ++i) {
        const CClosePositionCondition* copy = target.closeConditions[i].get();
        // Neither source object may turn up in the target: two owners of one condition would
        // delete it twice.
        EXPECT_NE(copy, source.closeConditions[0].get());
        EXPECT_NE(copy, source.closeConditions[2].get());
        EXPECT_EQ(copy->version, "") << "the copy does not take the position's version";
    }
    EXPECT_EQ(target.closeConditions[1]->contractId, "C1");
    EXPECT_EQ(target.closeConditions[1]->conditionLimit2, 7);
    EXPECT_EQ(target.closeConditions[2]->contractId, "C2");

    // Into itself: the conditions held before are copied once.
    target.DataCopy(target);
    // The three conditions held are doubled to six, with indexes 3 to 5 repeating 0 to 2. The copy
    // has to stop at the old end of the list, or it would keep copying what it had just appended.
    ASSERT_EQ(target.closeConditions.size(), 6u);
    EXPECT_EQ(target.closeConditions[3]->contractId, "C0");
    EXPECT_EQ(target.closeConditions[5]->contractId, "C2");

    // Clear deletes what the block holds; a condition handed to someone else was moved out of
    // the list first, and ClearItem leaves it alone.
    target.Clear();
    EXPECT_TRUE(target.closeConditions.empty());
    target.closeConditions.push_back(NewPositionCondition("K", "k"));
    // Moving out leaves a null pointer in the list, which still has one entry. ClearItem must cope
    // with that entry and remove it.
    const std::unique_ptr<CClosePositionCondition> kept = std::move(target.closeConditions[0]);
    target.ClearItem();
    EXPECT_TRUE(target.closeConditions.empty());
    EXPECT_EQ(kept->contractId, "K");
}

TEST(RecordOwnership, ParameterBlocksDeleteOnClearAllAndHandBackOnClearItem) {
    // Declared outside both blocks, so it outlives them and can show at the end that neither took
    // the condition along.
    std::unique_ptr<CCloseCondition> handedOver;
    {
        CLinkRegisterOrderInfo order;
        order.closeConditions.push_back(NewCondition("A", "a"));
        order.closeConditions.push_back(NewCondition("B", "b"));
        order.ClearAll();
        EXPECT_TRUE(order.closeConditions.empty());
        order.closeConditions.push_back(NewCondition("H", "h"));
        // Ownership leaves the block here; ClearItem then finds only the emptied slot.
        handedOver = std::move(order.closeConditions[0]);
        order.ClearItem();
        EXPECT_TRUE(order.closeConditions.empty());
        order.closeConditions.push_back(NewCondition("D", "d"));  // the destructor deletes it
    }
    {
        CLinkModifyOrderInfo change;
        change.closeConditions.push_back(NewCondition("A", "a"));
        change.ClearAll();
        EXPECT_TRUE(change.closeConditions.empty());
        // The same condition goes into the second block and out again, so its ownership passes
        // through both kinds of block before the final check.
        change.closeConditions.push_back(std::move(handedOver));
        handedOver = std::move(change.closeConditions[0]);
        change.ClearItem();
        EXPECT_TRUE(change.closeConditions.empty());
        change.closeConditions.push_back(NewCondition("D", "d"));
    }
    // Both blocks are destroyed by now. Reading the id shows that the condition is still alive,
    // with handedOver as its sole owner.
    EXPECT_EQ(handedOver->contractId, "H");
}

TEST(RecordOwnership, PositionListsOwnWhatTheySay) {
    CLinkPositionInfo positions;
    // emplace_back returns the new element, and the plain pointer taken from it stays usable while
    // the list grows. It is valid only until positions lets go of the record.
    CPositionData* buy = positions.positions.emplace_back(std::make_unique<CPositionData>()).get();
    buy->buySellType = "3";
    CPositionData* sell = positions.positions.emplace_back(std::make_unique<CPositionData>()).get();

    {
        CLinkPositionSumInfo sums;
        CPositionSumData* sum =
            sums.positionSums.emplace_back(std::make_unique<CPositionSumData>()).get();
        // The summary only borrows these pointers; positions remains the owner.
        sum->buyPositions = {buy};
        sum->sellPositions = {sell};
        sums.ClearAll();  // deletes the summary, not its positions
        EXPECT_TRUE(sums.positionSums.empty());
    }
    // Reads the position after the summary and its holder are gone. Had either deleted it, the
    // sanitizer build would report this access.
    EXPECT_EQ(buy->buySellType, "3");

    CPositionSumData sum;
    sum.buyPositions = {buy};
    sum.Clear();  // empties the lists only
    EXPECT_TRUE(sum.buyPositions.empty());
    EXPECT_EQ(buy->buySellType, "3");

    // Here the positions really are deleted, so buy and sell must not be used from this point on.
    positions.ClearAll();
    EXPECT_TRUE(positions.positions.empty());

    {
        CPositionNetting netting;
        netting.buyUnits.push_back(std::make_unique<CPositionNettingUnit>());
        netting.sellUnits.push_back(std::make_unique<CPositionNettingUnit>());
        // Set to values other than the cleared ones, so that the checks after ClearItem can tell a
        // reset from a field that was never touched.
        netting.buyNettingTotal = 3;
        netting.nettingText7 = "x";
        netting.ClearItem();
        EXPECT_TRUE(netting.buyUnits.empty());
        EXPECT_TRUE(netting.sellUnits.empty());
        EXPECT_EQ(netting.buyNettingTotal, 0);
        EXPECT_EQ(netting.nettingText7, "");
        // Destroying the request deletes what it still holds.
        netting.buyUnits.push_back(std::make_unique<CPositionNettingUnit>());
    }
}

}  // namespace
