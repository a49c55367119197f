// Large stacks for deep nesting.
#include "platform/DeepStack.h"

#include <cstring>
#include <exception>
#include <pthread.h>
#include <stdexcept>
#include <string>

namespace {

// Levels run on the caller's own stack, then levels per fresh stack and that stack's size:
// 64 KiB a level leaves room for the frames of several Serialize calls, sanitizers included.
constexpr unsigned levelsOnCallerStack = kNestedLevelsOnCallerStack;
constexpr unsigned levelsPerLargeStack = 4096;
constexpr std::size_t largeStackBytes = std::size_t{levelsPerLargeStack} * 64 * 1024;

struct LargeStackJob {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

void* RunLargeStackJob(void* arg)
{
    auto* job = static_cast<LargeStackJob*>(arg);
    try {
        (*job->work)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

} // namespace

void RunOnLargeStack(const std::function<void()>& work, std::size_t stackBytes)
{
    LargeStackJob job{&work, nullptr};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stackBytes);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, &RunLargeStackJob, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0)
        throw std::runtime_error(std::string("cannot start a thread for deep nesting: ") + std::strerror(rc));
    pthread_join(thread, nullptr);
    if (job.failure)
        std::rethrow_exception(job.failure);
}

void RunNested(unsigned depth, const std::function<void()>& work)
{
    if (depth >= levelsOnCallerStack && (depth - levelsOnCallerStack) % levelsPerLargeStack == 0)
        RunOnLargeStack(work, largeStackBytes);
    else
        work();
}
