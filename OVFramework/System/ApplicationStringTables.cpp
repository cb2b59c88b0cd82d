#include "OVFramework/System/ApplicationStringTables.h"

#include <mutex>

namespace OV {

namespace {

struct StringTables {
    std::mutex lock;
    RCPtr<LStringTable> framework;
    RCPtr<LStringTable> application;
};

// Never destroyed: threads that outlive main may still look texts up.
StringTables& Tables() {
    static StringTables* const tables = new StringTables;
    return *tables;
}

} // namespace

void SetApplicationStringTables(const RCPtr<LStringTable>& framework,
                                const RCPtr<LStringTable>& application) {
    RCPtr<LStringTable> oldFramework = framework;
    RCPtr<LStringTable> oldApplication = application;
    StringTables& tables = Tables();
    {
        const std::lock_guard guard(tables.lock);
        std::swap(tables.framework, oldFramework);
        std::swap(tables.application, oldApplication);
    }
    // The tables that were replaced are released outside the lock.
}

RCPtr<LStringTable> CurrentFrameworkStringTable() {
    StringTables& tables = Tables();
    const std::lock_guard guard(tables.lock);
    return tables.framework;
}

RCPtr<LStringTable> CurrentApplicationStringTable() {
    StringTables& tables = Tables();
    const std::lock_guard guard(tables.lock);
    return tables.application;
}

} // namespace OV
