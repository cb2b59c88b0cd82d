#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

namespace OV {

// Notification data: an optional data object and an index.
class LIndexedDataParam : public virtual LRefCountedObject {
public:
    static RCPtr<LIndexedDataParam> Create(const RCPtr<LRefCountedObject>& data, int32_t index) {
        return RCPtr<LIndexedDataParam>(new LIndexedDataParam(data, index));
    }

    const RCPtr<LRefCountedObject>& GetData() const { return m_data; }
    int32_t GetIndex() const { return m_index; }

protected:
    LIndexedDataParam(const RCPtr<LRefCountedObject>& data, int32_t index) : m_data(data), m_index(index) {}

private:
    RCPtr<LRefCountedObject> m_data;
    int32_t m_index;
};

// Adds a value: the data of a checked list box's item notifications, where 0.5 or more means checked.
class LIndexedDataWithValueParam : public LIndexedDataParam {
public:
    static RCPtr<LIndexedDataWithValueParam> Create(const RCPtr<LRefCountedObject>& data, int32_t index,
                                                    double value) {
        return RCPtr<LIndexedDataWithValueParam>(new LIndexedDataWithValueParam(data, index, value));
    }

    double GetValue() const { return m_value; }

private:
    LIndexedDataWithValueParam(const RCPtr<LRefCountedObject>& data, int32_t index, double value)
        : LIndexedDataParam(data, index), m_value(value) {}

    double m_value;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LIndexedDataParam);
OV_CLASS_TYPE_NAME(OV::LIndexedDataWithValueParam);
