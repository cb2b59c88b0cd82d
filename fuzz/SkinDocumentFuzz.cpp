/*
 * Loads the input as string tables and then as a skin document into one factory, registers a test
 * control for each class name found in the parsed skins, and builds, skins and clones every
 * top-level description. The order matters: class names exist only after loading, and they must be
 * registered before building, because a top-level control that cannot be created traps.
 */
#include "fuzz/SkinDocumentFuzz.h"

#include "OVFramework/ControlBase/ApplicationServices.h"
#include "OVFramework/ControlBase/ControlFactory.h"
#include "fuzz/TestControl.h"

#include <set>
#include <stdexcept>
#include <utility>

namespace OV {
namespace {

// The application as far as a skin's controls ask it: the factory that builds their children.
class FactoryApplication final : public NoApplicationServices {
public:
    explicit FactoryApplication(RCPtr<LControlFactory> factory) : m_factory(std::move(factory)) {
        // The services pointer is shared by the whole program, so just one such object may be
        // alive at a time. The destructor clears it before m_factory is released.
        SetApplicationServices(this);
    }
    ~FactoryApplication() override { SetApplicationServices(nullptr); }
    RCPtr<LControlFactory> GetControlFactory() override { return m_factory; }

private:
    RCPtr<LControlFactory> m_factory;
};

// Walks the description tree depth first. The set keeps a class name once, however many
// descriptions use it.
void CollectClasses(const LControlDescriptor& descriptor, std::set<WString>& classes) {
    classes.insert(descriptor.GetClassName());
    for (uint32_t index = 0; index < descriptor.GetChildren().GetCount(); ++index)
        CollectClasses(**descriptor.GetChildren().GetItem(index), classes);
}

void BuildEverySkin(LControlFactory& factory) {
    const LControlDescriptor::Children& skins = factory.GetSkins();
    for (uint32_t skin = 0; skin < skins.GetCount(); ++skin) {
        // The font query and the creation by name take no skin argument, so the current skin has
        // to be set before them.
        factory.SetCurrentSkinIndex(static_cast<int32_t>(skin));
        WString font;
        float size = 0;
        int32_t style = -1;
        factory.GetSkinFont(font, size, style);
        const LControlDescriptor::Children& topLevel = (*skins.GetItem(skin))->GetChildren();
        for (uint32_t index = 0; index < topLevel.GetCount(); ++index) {
            const RCPtr<LControlDescriptor>& descriptor = *topLevel.GetItem(index);
            RCPtr<LControl> control;
            // Creation goes through the name, which exercises the lookup as well. With every class
            // registered, a failure here counts as a fault.
            if (!factory.CreateControlByName(control, descriptor->GetName(), RCPtr<LRootWindow>()))
                __builtin_trap();
            factory.ApplySkinToControl(control);
            RCPtr<LControlDescriptor> clone;
            factory.CloneControlDescriptor(clone, descriptor, descriptor->GetLayout(), u"clone");
        }
    }
}

} // namespace

int FuzzSkinDocument(const uint8_t* data, size_t size) {
    const XMLDocument document{u"fuzz", std::vector<char>(data, data + size)};
    RCPtr<LControlFactory> factory(new LControlFactory(u"Sprayline"));
    factory->LoadStringTableDocuments(&document, &document, 0x0411);
    factory->LoadSkinDocument(document);
    std::set<WString> classes;
    for (uint32_t index = 0; index < factory->GetSkins().GetCount(); ++index)
        CollectClasses(**factory->GetSkins().GetItem(index), classes);
    for (const WString& className : classes)
        factory->RegisterControlCreateFunction(className, &TestControl::Create);
    {
        // Controls reach the factory through the application.
        const FactoryApplication application(factory);
        BuildEverySkin(*factory);
    }
    // A second document adds to the first and must not touch what a failed one left.
    factory->LoadSkinDocument(document);
    return 0;
}

} // namespace OV
