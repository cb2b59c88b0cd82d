/*
 * Compares type names with their exact expected spelling, whether they come from a static type,
 * from joined template arguments or from typeid.
 */
#include "OVFramework/ObjectBase/TypeName.h"
#include "OVFramework/ObjectBase/Holder.h"
#include "OVFramework/ObjectBase/TaggableObject.h"

#include <gtest/gtest.h>

namespace OV {
namespace {

// Has no registration, so its name must come from the type itself; it is spelled "class" although
// it is a struct.
struct Unregistered : virtual LRefCountedObject {};

TEST(TypeName, SpellsTypesAsTheSystemPrintsThem) {
    EXPECT_EQ(TypeName<char16_t>::Get(), "wchar_t");
    EXPECT_EQ(TypeName<int>::Get(), "int");
    EXPECT_EQ(TypeName<LRefCountedObject>::Get(), "class OV::LRefCountedObject");
    EXPECT_EQ(TypeName<LHolder<int>>::Get(), "class OV::LHolder<int>");
    EXPECT_EQ(TemplateTypeName("OV::RCPtrArray", {TypeName<LTaggableObject>::Get(), "1", "0"}),
              "OV::RCPtrArray<class OV::LTaggableObject,1,0>");
    // A closing bracket that follows another gets a space before it, so three nested levels end in
    // "<int> > >".
    EXPECT_EQ(TemplateTypeName("OV::ConstRCPtr", {TypeName<LHolder<LHolder<int>>>::Get()}),
              "OV::ConstRCPtr<class OV::LHolder<class OV::LHolder<int> > >");
}

TEST(TypeName, DynamicTypesUseTheirRegistration) {
    LTaggableObject tagged;
    // typeid gives the dynamic type through a reference to a polymorphic class, so the derived
    // name is expected.
    const LRefCountedObject& object = tagged;
    EXPECT_EQ(DynamicTypeName(typeid(object)), "class OV::LTaggableObject");
    EXPECT_EQ(DynamicTypeName(typeid(Unregistered)), "class OV::(anonymous namespace)::Unregistered");
}

} // namespace
} // namespace OV
