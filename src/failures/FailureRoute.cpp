#include "failures/FailureRoute.h"

#include "config/BuildSettings.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace corvale {

namespace {

struct Entry {
    unsigned long long id;
    FailureHandler handler;
};

std::vector<Entry> &handlers()
{
    static std::vector<Entry> stack;
    return stack;
}

unsigned long long g_nextId = 1;

void toStandardError(const std::exception &failure)
{
    std::fprintf(stderr, "%s: %s\n", build::ApplicationTitle, failure.what());
}

// Calls the handler at `index` (or below it, none: standard error).
void handAt(std::ptrdiff_t index, const std::exception &failure) noexcept
{
    if (index < 0) {
        toStandardError(failure);
        return;
    }
    // Copied: the handler may uninstall itself while it runs.
    const FailureHandler handler = handlers().at(static_cast<std::size_t>(index)).handler;
    try {
        handler(failure);
    } catch (const std::exception &again) {
        std::fprintf(stderr, "%s: %s while handling %s\n", build::ApplicationTitle, again.what(), failure.what());
    } catch (...) {
        std::fprintf(stderr, "%s: unknown failure while handling %s\n", build::ApplicationTitle, failure.what());
    }
}

std::ptrdiff_t indexOf(unsigned long long id)
{
    const auto &stack = handlers();
    for (std::size_t i = 0; i < stack.size(); ++i) {
        if (stack[i].id == id)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

} // namespace

FailureHandlerToken::FailureHandlerToken(FailureHandlerToken &&other) noexcept
    : m_id(std::exchange(other.m_id, 0))
{
}

FailureHandlerToken &FailureHandlerToken::operator=(FailureHandlerToken &&other) noexcept
{
    if (this != &other) {
        reset();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

FailureHandlerToken::~FailureHandlerToken()
{
    reset();
}

void FailureHandlerToken::reset()
{
    if (m_id == 0)
        return;
    const std::ptrdiff_t index = indexOf(m_id);
    if (index >= 0)
        handlers().erase(handlers().begin() + index);
    m_id = 0;
}

void FailureHandlerToken::passOn(const std::exception &failure) const
{
    const std::ptrdiff_t index = indexOf(m_id);
    handAt(index < 0 ? static_cast<std::ptrdiff_t>(handlers().size()) - 1 : index - 1, failure);
}

FailureHandlerToken InstallFailureHandler(FailureHandler handler)
{
    const unsigned long long id = g_nextId++;
    handlers().push_back({id, std::move(handler)});
    return FailureHandlerToken(id);
}

void HandFailure(const std::exception &failure) noexcept
{
    handAt(static_cast<std::ptrdiff_t>(handlers().size()) - 1, failure);
}

void HandUnknownFailure() noexcept
{
    HandFailure(std::runtime_error("unknown failure"));
}

} // namespace corvale
