#pragma once
// Window messages, their wParam codes and the timer ids of the agent library's hidden windows.

#include <cstdint>

// Everything declared below is this library's exported interface.
#pragma GCC visibility push(default)

namespace kxl {

class UserMessageConstants {
public:
    // Window messages (the first free message number is 1024).
    static constexpr uint32_t WM_URL_LOADING_EVENT = 1025;
    // Cancels a loader: wParam its serial, lParam its address. Only the registered loader of
    // that serial is canceled, so a message that outlives its loader does nothing.
    static constexpr uint32_t WM_CANCEL_URL_LOADER = 1026;
    static constexpr uint32_t WM_CLIENT_AGENT_EVENT = 1027;
    static constexpr uint32_t WM_CLIENT_AGENT_COMMAND = 1028;
    static constexpr uint32_t WM_VENTEL_CHANNEL_EVENT = 1029;
    static constexpr uint32_t WM_SOCKET_EVENT = 1030;
    static constexpr uint32_t WM_MAX_CLIENT_AGENT_MESSAGE = 2024;

    // wParam of WM_URL_LOADING_EVENT: the kind of transfer event; of WM_CLIENT_AGENT_COMMAND.
    static constexpr uint32_t WPARAM_URL_LOADING_FAILED = 1;
    static constexpr uint32_t WPARAM_URL_LOADING_DATA_CHUNK_RECEIVED = 2;
    static constexpr uint32_t WPARAM_URL_LOADING_FINISHED = 3;
    static constexpr uint32_t WPARAM_URL_LOADING_CANCELED = 4;
    static constexpr uint32_t WPARAM_URL_LOADING_DESTROY = 5;
    static constexpr uint32_t WPARAM_CLIENT_AGENT_CMD_STOP_ON_ERROR = 1;

    // Timer ids.
    static constexpr uint32_t LOGIN_PROCESS_TIMER_ID = 1;
    static constexpr uint32_t SECURE_CHANNEL_HEARTBEAT_SENDING_TIMER_ID = 2;
    static constexpr uint32_t SECURE_CHANNEL_HEARTBEAT_CHECKING_TIMER_ID = 3;
    static constexpr uint32_t PLAIN_CHANNEL_HEARTBEAT_SENDING_TIMER_ID = 4;
    static constexpr uint32_t PLAIN_CHANNEL_HEARTBEAT_CHECKING_TIMER_ID = 5;
    static constexpr uint32_t REAL_SERVICE_RETRY_TIMER_ID = 6;
    static constexpr uint32_t RETRY_FROM_QVL_LOGIN_TIMER_ID = 7;
    static constexpr uint32_t AUTH_TICKET_RELOGIN_TIMER_ID = 8;
    static constexpr uint32_t CHART_SOCKET_CONNECT_TIMER_ID = 11;
    static constexpr uint32_t CHART_HEARTBEAT_CHECKING_TIMER_ID = 12;
    static constexpr uint32_t CHART_REAL_SERVICE_RETRY_TIMER_ID = 13;
    static constexpr uint32_t FIRST_REQUEST_TIMER_ID = 15;
};

}  // namespace kxl

#pragma GCC visibility pop
