#pragma once

#include "OVFramework/ObjectBase/RefCountedObject.h"

#include <vector>

namespace OV {

// A numbered shared object that notes its number in a log when it is deleted.
class LProbe : public LRefCountedObject {
public:
    explicit LProbe(int number, std::vector<int>* deletions = nullptr)
        : number(number), m_deletions(deletions) {}
    ~LProbe() override {
        if (m_deletions)
            m_deletions->push_back(number);
    }

    const int number;

private:
    std::vector<int>* m_deletions;
};

} // namespace OV

OV_CLASS_TYPE_NAME(OV::LProbe);
