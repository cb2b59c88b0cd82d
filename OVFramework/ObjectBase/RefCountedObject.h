#pragma once

#include "OVFramework/ObjectBase/Exception.h"
#include "OVFramework/ObjectBase/TypeName.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace OV {

template <class T>
class ConstRCPtr;
template <class C, class O>
class StringT;

// Something that can describe itself as UTF-16 text.
class IStringable {
public:
    virtual StringT<char16_t, char> ToString() const = 0;

protected:
    // Objects are never destroyed through these interfaces; keeping the destructor out of the table keeps
    // its slots in the order given above.
    ~IStringable() = default;
};

class IUndoable : public IStringable {
public:
    virtual void Undo() = 0;

protected:
    ~IUndoable() = default;
};

// Base of every shared object. Objects are deleted by the Release that takes the count to 0.
// Internal references are references that exist only because of the object itself (a distributor's
// registration of a subscribed client, say): when every reference left but one is internal and that
// one is released, ReleaseInternalReferences runs so that the object can drop them and the cycle breaks.
class LRefCountedObject : public IUndoable {
public:
    LRefCountedObject() = default;
    // A copy is a new object: it starts uncounted and shareable.
    LRefCountedObject(const LRefCountedObject&) {}
    LRefCountedObject& operator=(const LRefCountedObject&) { return *this; }

    // The name of the object's class, "class OV::LRefCountedObject" for a plain object. Defined with the
    // strings (Utilities/Storage), which sit above this library: one of the two deliberate upward edges at
    // link time (cmake/CheckIncludes.cmake names both).
    StringT<char16_t, char> ToString() const override;
    void Undo() override;
    virtual int32_t AddRef();
    virtual int32_t Release();
    virtual OVRESULT ReleaseInternalReferences();
    virtual ConstRCPtr<LRefCountedObject> CreateCopy() const;
    virtual ~LRefCountedObject() = default;

    // Refused while the object has more than one holder.
    void SetUnshareable(bool unshareable);
    bool IsShareable() const { return m_shareable.load(std::memory_order_acquire); }

    int32_t GetReferenceCount() const { return m_references.load(); }
    int32_t GetInternalReferenceCount() const { return m_internalReferences.load(); }
    void AddInternalReference() { m_internalReferences.fetch_add(1); }
    void RemoveInternalReference() { m_internalReferences.fetch_sub(1); }

private:
    std::atomic<int32_t> m_references{0};
    std::atomic<int32_t> m_internalReferences{0};
    std::atomic<int32_t> m_releaseGuard{0};
    std::atomic<bool> m_shareable{true};
};

template <class T, class U>
ConstRCPtr<T> DynamicRCPtrCast(const ConstRCPtr<U>& source);

// Holds one counted reference on a shared object. Taking an object that is marked unshareable
// gives this pointer a private copy instead (copy on acquisition).
template <class T>
class ConstRCPtr {
public:
    ConstRCPtr() noexcept = default;
    ConstRCPtr(std::nullptr_t) noexcept {}
    explicit ConstRCPtr(T* pointee) : m_pointee(pointee) { AcquireOnConstruction(); }
    ConstRCPtr(const ConstRCPtr& other) : m_pointee(other.m_pointee) { AcquireOnConstruction(); }
    ConstRCPtr(ConstRCPtr&& other) noexcept : m_pointee(other.m_pointee) { other.m_pointee = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ConstRCPtr(const ConstRCPtr<U>& other) : m_pointee(other.m_pointee) {
        AcquireOnConstruction();
    }
    ~ConstRCPtr() { Reset(); }

    ConstRCPtr& operator=(const ConstRCPtr& other) {
        Assign(other.m_pointee);
        return *this;
    }
    ConstRCPtr& operator=(ConstRCPtr&& other) noexcept {
        if (this != &other) {
            T* old = m_pointee;
            m_pointee = other.m_pointee;
            other.m_pointee = nullptr;
            if (old)
                Base(old)->Release();
        }
        return *this;
    }
    // Any other pointer type converts as a dynamic cast does; a failed conversion assigns null.
    template <class U>
    ConstRCPtr& operator=(const ConstRCPtr<U>& other) {
        ConstRCPtr converted = DynamicRCPtrCast<T>(other);
        Assign(converted.m_pointee);
        return *this;
    }
    ConstRCPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    const T* operator->() const { return m_pointee; }
    const T& operator*() const { return *m_pointee; }
    const T* Get() const { return m_pointee; }
    explicit operator bool() const { return m_pointee != nullptr; }
    bool IsNull() const { return m_pointee == nullptr; }

    // Makes this pointer the only holder of its object by replacing a shared object with a copy.
    void Unshare();

    // The pointer that operations hand out by reference when they have no object.
    static const ConstRCPtr& Null() {
        static const ConstRCPtr null;
        return null;
    }

    friend bool operator==(const ConstRCPtr& a, const ConstRCPtr& b) { return a.m_pointee == b.m_pointee; }

protected:
    static LRefCountedObject* Base(T* pointee) { return pointee; }

    void Acquire() {
        if (!m_pointee)
            return;
        Base(m_pointee)->AddRef();
        if (!Base(m_pointee)->IsShareable())
            Unshare();
    }
    // A constructor that raises leaves no pointer behind to give the reference back.
    void AcquireOnConstruction() {
        try {
            Acquire();
        } catch (...) {
            Reset();
            throw;
        }
    }
    // Takes the new reference before giving up the old one; the old one is given up also when taking the
    // new one raises.
    void Assign(T* pointee) {
        if (pointee == m_pointee)
            return;
        ConstRCPtr previous;
        previous.m_pointee = m_pointee;
        m_pointee = pointee;
        Acquire();
    }
    void Reset() {
        if (T* old = m_pointee) {
            m_pointee = nullptr;
            Base(old)->Release();
        }
    }

    T* m_pointee = nullptr;

    template <class U>
    friend class ConstRCPtr;
    template <class X, class U>
    friend ConstRCPtr<X> DynamicRCPtrCast(const ConstRCPtr<U>& source);
};

// The face of a counted pointer through which the object may be changed.
template <class T>
class RCPtr : public ConstRCPtr<T> {
public:
    RCPtr() noexcept = default;
    RCPtr(std::nullptr_t) noexcept {}
    explicit RCPtr(T* pointee) : ConstRCPtr<T>(pointee) {}
    RCPtr(const RCPtr& other) = default;
    RCPtr(RCPtr&& other) noexcept = default;
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RCPtr(const RCPtr<U>& other) : ConstRCPtr<T>(other) {}

    RCPtr& operator=(const RCPtr& other) = default;
    RCPtr& operator=(RCPtr&& other) noexcept = default;
    template <class U>
    RCPtr& operator=(const RCPtr<U>& other) {
        ConstRCPtr<T>::operator=(other);
        return *this;
    }
    RCPtr& operator=(std::nullptr_t) {
        ConstRCPtr<T>::operator=(nullptr);
        return *this;
    }

    T* operator->() const { return this->m_pointee; }
    T& operator*() const { return *this->m_pointee; }
    T* Get() const { return this->m_pointee; }

    // Takes over a reference already counted on the object (by one that kept it as a plain pointer), so
    // that handing it on costs no change of the count.
    static RCPtr Adopt(T* counted) noexcept {
        RCPtr adopted;
        adopted.m_pointee = counted;
        return adopted;
    }

    static const RCPtr& Null() {
        static const RCPtr null;
        return null;
    }
};

// Converts as a dynamic cast converts; a failed conversion gives null and takes no reference.
template <class T, class U>
ConstRCPtr<T> DynamicRCPtrCast(const ConstRCPtr<U>& source) {
    return ConstRCPtr<T>(dynamic_cast<T*>(source.m_pointee));
}

template <class T, class U>
RCPtr<T> DynamicRCPtrCast(const RCPtr<U>& source) {
    return RCPtr<T>(dynamic_cast<T*>(source.Get()));
}

template <class T>
void ConstRCPtr<T>::Unshare() {
    if (!m_pointee || Base(m_pointee)->GetReferenceCount() <= 1)
        return;
    {
        ConstRCPtr<LRefCountedObject> copy = Base(m_pointee)->CreateCopy();
        ConstRCPtr<T> converted = DynamicRCPtrCast<T>(copy);
        Assign(converted.m_pointee);
    }
    if (!m_pointee) {
        const std::string type = TypeName<T>::Get();
        const std::string method = TemplateTypeName("OV::ConstRCPtr", {type}) + "::Unshare";
        Raise(ErrorKind::Logic, {type}, {method, "objectbase\\RefCountedObject", 369});
    }
}

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LRefCountedObject);
