#pragma once
// Where failures end. Every window entry point (slot, event handler, timer,
// network completion) runs its work through Guarded(), so no exception ever
// travels through Qt's signal machinery; the application's notify() uses the
// same route as its last net. A failure goes to the handler installed last:
// normally the main window's AppOnException, and while the update check runs,
// the version page reader in front of it, which passes on what is not its own.

#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace corvale {

using FailureHandler = std::function<void(const std::exception &failure)>;

// Keeps a handler installed for as long as it lives; destroying it puts the
// previous handler back, whatever order tokens die in.
class FailureHandlerToken final {
public:
    FailureHandlerToken() = default;
    FailureHandlerToken(FailureHandlerToken &&other) noexcept;
    FailureHandlerToken &operator=(FailureHandlerToken &&other) noexcept;
    FailureHandlerToken(const FailureHandlerToken &) = delete;
    FailureHandlerToken &operator=(const FailureHandlerToken &) = delete;
    ~FailureHandlerToken();

    // Hands a failure to the handler that was in charge before this one.
    void passOn(const std::exception &failure) const;
    bool installed() const { return m_id != 0; }
    void reset();

private:
    friend FailureHandlerToken InstallFailureHandler(FailureHandler handler);
    explicit FailureHandlerToken(unsigned long long id) : m_id(id) {}
    unsigned long long m_id = 0;
};

// Puts `handler` in front of the current one.
[[nodiscard]] FailureHandlerToken InstallFailureHandler(FailureHandler handler);

// Gives a failure to the handler in charge; with none installed it goes to
// the standard error stream. Never throws: a handler that fails is reported
// on standard error.
void HandFailure(const std::exception &failure) noexcept;
void HandUnknownFailure() noexcept;

// Runs `work` and stops every failure it raises here.
template <class Work>
void Guarded(Work &&work) noexcept
{
    try {
        std::forward<Work>(work)();
    } catch (const std::exception &failure) {
        HandFailure(failure);
    } catch (...) {
        HandUnknownFailure();
    }
}

namespace detail {
// Calls `slot` with as many of the leading arguments as it takes, as Qt does
// for a slot with fewer parameters than its signal.
template <class Slot, class Tuple, std::size_t... I>
void callLeading(Slot &slot, Tuple &args, std::index_sequence<I...>)
{
    if constexpr (std::is_invocable_v<Slot &, std::tuple_element_t<I, Tuple>...>)
        slot(std::get<I>(args)...);
    else if constexpr (sizeof...(I) > 0)
        callLeading(slot, args, std::make_index_sequence<sizeof...(I) - 1>());
    else
        static_assert(sizeof...(I) > 0, "the slot takes none of the signal's arguments");
}
} // namespace detail

// Wraps a slot body for connect(): the result takes the signal's arguments.
template <class Slot>
auto guard(Slot slot)
{
    return [slot = std::move(slot)](const auto &...args) mutable {
        Guarded([&] {
            auto tuple = std::tie(args...);
            detail::callLeading(slot, tuple, std::make_index_sequence<sizeof...(args)>());
        });
    };
}

} // namespace corvale
