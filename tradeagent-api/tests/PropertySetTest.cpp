/*
 * Tests a string property set and a configuration object that adds fixed login fields to such a
 * set. Names are unique, case-sensitive and listed in byte order. Two sets can be combined in
 * either direction of precedence, and copying a configuration gives it properties of its own, so
 * later changes do not reach the source.
 */
#include <gtest/gtest.h>

#include "tradeagent-api/RefCountedPtr.h"
#include "tradeagent-api/SimplePropertySet.h"
#include "tradeagent-api/VodavoZeverConfig.h"

namespace kxl {
namespace {

using Names = std::vector<std::string>;

TEST(PropertySetTest, StoresReadsAndRemoves) {
    RefCountedPtr<SimplePropertySet> set(new SimplePropertySet());
    // An absent property reads as an empty string, so only hasProperty can tell it from one stored
    // empty, as the next lines do.
    EXPECT_EQ(set->getProperty("absent"), "");
    EXPECT_FALSE(set->hasProperty("absent"));

    set->setProperty("empty", "");
    EXPECT_TRUE(set->hasProperty("empty"));
    // The explicit length limits the value to the first three bytes, "abc".
    set->setProperty(std::string("bytes"), "abcdef", 3);
    // The length is needed because a plain literal would end at the zero byte; all three bytes
    // must survive storage.
    set->setProperty("nul", std::string("a\0b", 3));
    set->setProperty("k", "1");
    set->setProperty("k", "2");
    EXPECT_EQ(set->getProperty("bytes"), "abc");
    EXPECT_EQ(set->getProperty("nul").size(), 3u);
    EXPECT_EQ(set->getProperty(std::string("k")), "2");
    // The four are empty, bytes, nul and k; setting k again replaced its value.
    EXPECT_EQ(set->getPropertyCount(), 4u);

    set->removeProperty("absent");
    EXPECT_EQ(set->getPropertyCount(), 4u);
    set->removeProperty("k");
    EXPECT_FALSE(set->hasProperty("k"));
    set->removeAllProperties();
    EXPECT_EQ(set->getPropertyCount(), 0u);
    EXPECT_TRUE(set->getPropertyNames().empty());
}

TEST(PropertySetTest, NamesAreCaseSensitiveInByteOrder) {
    SimplePropertySet set;
    set.setProperty("z", "1");
    set.setProperty("A", "2");
    set.setProperty("a", "3");
    // Upper case sorts first because 'A' is 0x41 and 'a' is 0x61.
    EXPECT_EQ(set.getPropertyNames(), (Names{"A", "a", "z"}));
    EXPECT_EQ(set.getProperty("A"), "2");
    EXPECT_EQ(set.getProperty("a"), "3");
}

TEST(PropertySetTest, AddOverwritesAndMergeKeeps) {
    SimplePropertySet source;
    source.setProperty("a", "1");
    source.setProperty("b", "2");

    SimplePropertySet merged;
    merged.setProperty("a", "9");
    // On a shared name the target wins: a stays 9, and only b is taken over.
    merged.mergeProperties(source);
    EXPECT_EQ(merged.getProperty("a"), "9");
    EXPECT_EQ(merged.getProperty("b"), "2");

    SimplePropertySet added;
    added.setProperty("a", "9");
    // Here the source wins, so a changes from 9 to 1.
    added.addProperties(source);
    EXPECT_EQ(added.getProperty("a"), "1");
    EXPECT_EQ(added.getProperty("b"), "2");

    added.addProperties(added);  // a set added to itself stays as it is
    EXPECT_EQ(added.getPropertyCount(), 2u);

    // Any property set can be the source, through its virtual interface.
    VodavoZeverConfig config;
    config.setProperty("c", "3");
    added.mergeProperties(config);
    EXPECT_EQ(added.getProperty("c"), "3");
}

TEST(VodavoZeverConfigTest, FieldsAreIndependentOfProperties) {
    VodavoZeverConfig config;
    config.setLoginId("user1");
    config.setPassword("secret");
    config.setVersionNum("1.0");
    config.setDescription("main");
    config.setProperty("loginId", "other");
    EXPECT_EQ(config.getLoginId(), "user1");
    EXPECT_EQ(config.getProperty("loginId"), "other");
    // Only the entry made with setProperty counts; the login id, password, version and description
    // live outside the set.
    EXPECT_EQ(config.getPropertyCount(), 1u);
}

TEST(VodavoZeverConfigTest, CopiesOwnTheirProperties) {
    VodavoZeverConfig source;
    source.setLoginId("u");
    source.setProperty("timeout", "30");

    VodavoZeverConfig copy(source);
    EXPECT_EQ(copy.getLoginId(), "u");
    EXPECT_EQ(copy.getProperty("timeout"), "30");
    copy.setProperty("timeout", "60");
    EXPECT_EQ(source.getProperty("timeout"), "30");  // a fresh set, not a shared one

    VodavoZeverConfig target;
    target.setProperty("stale", "x");
    target.setPassword("p");
    target = source;
    EXPECT_EQ(target.getPropertyNames(), (Names{"timeout"}));  // nothing of the old set is left
    // The source never had a password, so assignment overwrites "p" with the empty value instead
    // of keeping it.
    EXPECT_EQ(target.getPassword(), "");
    const VodavoZeverConfig& sameTarget = target;  // through a reference: assigned to itself
    target = sameTarget;
    EXPECT_EQ(target.getProperty("timeout"), "30");

    RefCountedPtr<VodavoZeverConfig> counted(new VodavoZeverConfig(source));
    // The reference count is not copied with the contents: the new object has just this one
    // holder.
    EXPECT_EQ(counted->getRefCount(), 1);
}

}  // namespace
}  // namespace kxl
