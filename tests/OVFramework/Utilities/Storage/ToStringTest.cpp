/*
 * Checks the text that reference-counted objects give for themselves: their registered class name
 * by default, or the text of the held value in a wrapper. The same text has to come back through
 * the interface, the free function and a pointer to a base class.
 */
#include "OVFramework/ObjectBase/RefCountedObject.h"
#include "OVFramework/ObjectBase/TaggableObject.h"
#include "OVFramework/Utilities/Storage/StringT.h"
#include "OVFramework/Utilities/Storage/WrapperStringable.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

TEST(ToStringTest, PlainObjectGivesItsRegisteredClassName) {
    const RCPtr<LRefCountedObject> object(new LRefCountedObject);
    EXPECT_EQ(object->ToString(), u"class OV::LRefCountedObject");
    const RCPtr<LTaggableObject> taggable(new LTaggableObject);
    EXPECT_EQ(taggable->ToString(), u"class OV::LTaggableObject");
}

TEST(ToStringTest, IsTheFirstOperationOfTheStringableInterface) {
    const RCPtr<LRefCountedObject> object(new LRefCountedObject);
    const IStringable& stringable = *object;
    EXPECT_EQ(stringable.ToString(), u"class OV::LRefCountedObject");
    EXPECT_EQ(ToString(object), u"class OV::LRefCountedObject");
}

TEST(ToStringTest, WrapperPrintsTheTextItHolds) {
    using TextObject = LWrapperStringable<StringT<char16_t, char>, &StringToString, LTaggableObject>;
    const StringT<char16_t, char> text(u"status: ready");
    const RCPtr<TextObject> wrapper = TextObject::Create(text);
    EXPECT_EQ(wrapper->ToString(), u"status: ready");
    // Create handed over the only reference. The pointer made below adds one of its own, so the
    // count has to be read before it.
    EXPECT_EQ(wrapper->GetReferenceCount(), 1);
    const ConstRCPtr<LRefCountedObject> asObject(wrapper);
    EXPECT_EQ(asObject->ToString(), u"status: ready");
    EXPECT_EQ(*wrapper, text);
}

} // namespace
} // namespace OV
