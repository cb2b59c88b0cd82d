#pragma once

#include "OVFramework/Threads/ThreadWorker.h"

#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
#include <string>
#include <vector>

namespace OV::Testing {

// A task that runs a function of the test.
class FunctionTask : public LThreadWorker {
public:
    explicit FunctionTask(std::function<OVRESULT()> work) : m_work(std::move(work)) {}
    OVRESULT DoWork(RCPtr<LRefCountedObject>&) override { return m_work(); }

    static RCPtr<LThreadWorker> Create(std::function<OVRESULT()> work) {
        return RCPtr<LThreadWorker>(new FunctionTask(std::move(work)));
    }

private:
    std::function<OVRESULT()> m_work;
};

// A task that reports that it has started and then holds its thread until the test releases it.
class HoldingTask : public LThreadWorker {
public:
    OVRESULT DoWork(RCPtr<LRefCountedObject>&) override {
        started.count_down();
        release.wait();
        finished = true;
        return S_OK;
    }

    std::latch started{1};
    std::latch release{1};
    std::atomic<bool> finished{false};
};

// The order in which tasks ran, by name.
class RunLog {
public:
    RCPtr<LThreadWorker> Task(std::string name) {
        return FunctionTask::Create([this, name] {
            std::lock_guard lock(m_lock);
            m_names.push_back(name);
            return S_OK;
        });
    }
    std::vector<std::string> Names() {
        std::lock_guard lock(m_lock);
        return m_names;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_names;
};

} // namespace OV::Testing
