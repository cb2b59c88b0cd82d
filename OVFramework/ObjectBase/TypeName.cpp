/*
 * Keeps a process-wide table from runtime types to printed names, and builds the spelling of
 * template names. RegisterTypeName fills the table and DynamicTypeName searches it under the same
 * lock, turning to the demangled name when a type is absent.
 */
#include "OVFramework/ObjectBase/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

namespace OV {

std::string TemplateTypeName(std::string_view name, std::initializer_list<std::string> arguments) {
    std::string text(name);
    text += '<';
    bool first = true;
    for (const std::string& argument : arguments) {
        if (!first)
            text += ',';
        text += argument;
        first = false;
    }
    // The argument "class OV::LHolder<int>" ends in '>', so OV::ConstRCPtr around it reads
    // "OV::ConstRCPtr<class OV::LHolder<int> >".
    if (text.back() == '>')
        text += ' ';
    text += '>';
    return text;
}

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::type_index, std::string> names;
};

// Never destroyed: a thread that outlives the program's exit may still print a type name.
Registry& TheRegistry() {
    // Created on first use, so registrations run by static initialisers find it ready whatever
    // their order.
    static auto* registry = new Registry();
    return *registry;
}

} // namespace

bool RegisterTypeName(const std::type_info& type, std::string name) {
    Registry& registry = TheRegistry();
    std::lock_guard guard(registry.lock);
    // A repeated registration replaces the earlier name.
    registry.names.insert_or_assign(std::type_index(type), std::move(name));
    // The constant result lets the initialiser of a static variable make this call.
    return true;
}

std::string DynamicTypeName(const std::type_info& type) {
    Registry& registry = TheRegistry();
    {
        std::lock_guard guard(registry.lock);
        auto found = registry.names.find(std::type_index(type));
        if (found != registry.names.end())
            return found->second;
    }
    int status = 0;
    // __cxa_demangle hands over a malloc buffer, hence free as the deleter; if it fails, the raw
    // type name is printed.
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return std::string("class ") + (status == 0 && plain ? plain.get() : type.name());
}

} // namespace OV
