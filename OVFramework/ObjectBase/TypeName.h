#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <typeinfo>

namespace OV {

// The system prints type names the way the Microsoft compiler spells them ("class OV::LEvent",
// "OV::ConstRCPtr<class OV::LHolder<int> >"). Each printed type registers its spelling:
// plain classes with OV_CLASS_TYPE_NAME, class templates with a partial specialisation built on
// TemplateTypeName. An unregistered class falls back to DynamicTypeName.
template <class T>
struct TypeName {
    static std::string Get();
};

// "<name><a,b>", with a blank before the closing '>' when the last argument ends in '>'.
std::string TemplateTypeName(std::string_view name, std::initializer_list<std::string> arguments);

// Remembers the spelling of a dynamic type, for the texts that name an object's own class.
bool RegisterTypeName(const std::type_info& type, std::string name);

// The registered spelling of a dynamic type; an unregistered class reads "class " and its plain name.
std::string DynamicTypeName(const std::type_info& type);

#define OV_FUNDAMENTAL_TYPE_NAME(Type, Text)                                                                 \
    template <>                                                                                              \
    struct TypeName<Type> {                                                                                  \
        static std::string Get() { return Text; }                                                            \
    }

OV_FUNDAMENTAL_TYPE_NAME(bool, "bool");
OV_FUNDAMENTAL_TYPE_NAME(char, "char");
OV_FUNDAMENTAL_TYPE_NAME(char16_t, "wchar_t"); // the system's UTF-16 unit is wchar_t on its home platform
OV_FUNDAMENTAL_TYPE_NAME(signed char, "signed char");
OV_FUNDAMENTAL_TYPE_NAME(unsigned char, "unsigned char");
OV_FUNDAMENTAL_TYPE_NAME(short, "short");
OV_FUNDAMENTAL_TYPE_NAME(unsigned short, "unsigned short");
OV_FUNDAMENTAL_TYPE_NAME(int, "int");
OV_FUNDAMENTAL_TYPE_NAME(unsigned int, "unsigned int");
OV_FUNDAMENTAL_TYPE_NAME(long long, "__int64");
OV_FUNDAMENTAL_TYPE_NAME(unsigned long long, "unsigned __int64");
OV_FUNDAMENTAL_TYPE_NAME(unsigned long, "unsigned __int64"); // uintptr_t, the type of address keys
OV_FUNDAMENTAL_TYPE_NAME(float, "float");
OV_FUNDAMENTAL_TYPE_NAME(double, "double");

#undef OV_FUNDAMENTAL_TYPE_NAME

template <class T>
std::string TypeName<T>::Get() {
    return DynamicTypeName(typeid(T));
}

} // namespace OV

// Registers a class's printed name, "class " and its qualified name. Use at global scope.
#define OV_CLASS_TYPE_NAME(Type) OV_TYPE_NAME_TEXT(Type, "class " #Type)
#define OV_STRUCT_TYPE_NAME(Type) OV_TYPE_NAME_TEXT(Type, "struct " #Type)
#define OV_ENUM_TYPE_NAME(Type) OV_TYPE_NAME_TEXT(Type, "enum " #Type)

#define OV_TYPE_NAME_TEXT(Type, Text)                                                                        \
    template <>                                                                                              \
    struct OV::TypeName<Type> {                                                                              \
        static std::string Get() { return Text; }                                                            \
        static inline const bool registered = OV::RegisterTypeName(typeid(Type), Text);                      \
    }
