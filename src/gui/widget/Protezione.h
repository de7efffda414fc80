#pragma once

#include <QObject>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

// Errors stop at the handler that raised them.  Qt's own frames (signal
// emission, event delivery) are not built to let an exception pass, so every
// handler that may fail runs inside protetto(), which shows the application's
// error report and returns normally.  What the handler changed before the
// error stays changed.
namespace protezione {

// Shows the application-wide error report for the exception in flight.
void segnala(std::exception_ptr errore) noexcept;

namespace dettaglio {

// Calls fn with the longest leading part of the signal's arguments it takes,
// as Qt does for a slot that takes fewer arguments than the signal carries.
template <typename Fn, typename Tupla, std::size_t... I>
void chiamaPrefisso(Fn &fn, Tupla &t, std::index_sequence<I...>)
{
    std::invoke(fn, std::get<I>(t)...);
}

template <std::size_t N, typename Fn, typename Tupla> void chiama(Fn &fn, Tupla &t)
{
    if constexpr ([]<std::size_t... I>(std::index_sequence<I...>) {
                      return std::is_invocable_v<Fn &, std::tuple_element_t<I, Tupla> &...>;
                  }(std::make_index_sequence<N>{}))
        chiamaPrefisso(fn, t, std::make_index_sequence<N>{});
    else if constexpr (N > 0)
        chiama<N - 1>(fn, t);
    else
        static_assert(N > 0, "the slot cannot be called with the signal's arguments");
}

} // namespace dettaglio
} // namespace protezione

// Runs a handler; an Errore or std::exception it throws ends the handler and
// is reported.  Returns true when the handler finished normally.
template <typename Fn> bool protetto(Fn &&handler) noexcept
{
    try {
        std::forward<Fn>(handler)();
        return true;
    } catch (...) {
        protezione::segnala(std::current_exception());
        return false;
    }
}

// connect() for handlers that may fail: the slot (a member function of the
// receiver, or any callable) runs inside protetto().
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection collega(Sender *mittente, Signal segnale, Receiver *ricevente, Slot slot)
{
    return QObject::connect(mittente, segnale, ricevente, [ricevente, slot](const auto &...argomenti) mutable {
        protetto([&] {
            auto t = std::tie(argomenti...);
            if constexpr (std::is_member_function_pointer_v<Slot>) {
                auto chiamata = std::bind_front(slot, ricevente);
                protezione::dettaglio::chiama<sizeof...(argomenti)>(chiamata, t);
            } else {
                protezione::dettaglio::chiama<sizeof...(argomenti)>(slot, t);
            }
        });
    });
}
