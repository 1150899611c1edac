// The gateway agent's set-up, configuration, start and stop, its window and the events posted
// to it. Requests are in CommonGwVodavoZeverRequests.cpp, the real-time side in
// CommonGwVodavoZeverRealService.cpp.

#include "varenda-tradeagent/CommonGwVodavoZever.h"

#include "common/FileLogger.h"
#include "common/LogLine.h"
#include "common/VodavoZeverEventInfo.h"
#include "gateway/AsyncRequestOperationImpl.h"
#include "gateway/TransferWiring.h"
#include "platform/core/UiThread.h"
#include "push/LumawaveChannel.h"
#include "tradeagent-api/DataTypeDef.h"
#include "tradeagent-api/ErrorInfo.h"
#include "tradeagent-api/FieldDef.h"
#include "tradeagent-api/JsonMessageParser.h"
#include "tradeagent-api/MessageDefManager.h"
#include "tradeagent-api/SimpleObjectCache.h"
#include "tradeagent-api/StringUtil.h"
#include "tradeagent-api/VodavoZeverConfig.h"
#include "tradeagent-api/VodavoZeverConstants.h"
#include "tradeagent-api/VodavoZeverContainer.h"
#include "transfer/AsyncUrlLoaderImpl.h"
#include "transfer/SimpleDNSCache.h"
#include "varenda-tradeagent/UserMessageConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxConstants.h"
#include "varenda-tradeagent/VarendaVuzadiFxUtil.h"
#include "wire/MessageConverter.h"

namespace kxl {

namespace {

using C = VarendaVuzadiFxConstants;
// The converter's cache and the JSON parser's cache are separate objects; each is built with this
// same capacity in the constructor.
constexpr unsigned kConverterCacheCapacity = 4096;

// No range is checked here. Settings that need a lower bound go through atLeastOne as well.
int intProperty(const PropertySet& properties, const std::string& key) {
    return StringUtil::parseInt(properties.getProperty(key));
}

// This is not a clamp: a value below 1 is replaced by the fallback, not by 1. With a fallback of
// 10, both 0 and -3 give 10, while 1 stays 1.
int atLeastOne(int value, int fallback) {
    return value < 1 ? fallback : value;
}

// Loggers of destroyed agents: transfers still registered may write to them until the process
// clean-up has deleted every loader.
std::vector<std::unique_ptr<FileLogger>>& retiredLoggers() {
    // Built on first use, so it does not depend on the order in which static objects of other
    // units are set up.
    static std::vector<std::unique_ptr<FileLogger>> loggers;
    return loggers;
}

// The names keep the order of the definition's field list, and the result holds its own strings
// rather than pointers into the definition.
std::vector<std::string> fieldNames(const MessageTypeDef& def) {
    std::vector<std::string> names;
    for (const FieldDef* field : def.getFieldDefList())
        names.push_back(field->getName());
    return names;
}

}  // namespace

// These topics carry no subject, so they go to the channel as they stand, without
// createSubjectCode. They are subscribed anew on each connect report, ahead of the counted
// entries.
const char* const CommonGwVodavoZever::FIXED_TOPICS[4] = {"order", "execution", "notification",
                                                          "reloadContract"};

// Process-wide set-up, to be called before agents are used; the overload with a config sets up one
// agent. cleanup() undoes the two steps in reverse order.
void CommonGwVodavoZever::initialize() {
    SimpleDNSCache::initialize();
    AsyncUrlLoaderImpl::initializeProcessState();
}

// The order matters: the loaders go first because they may still write to a retired logger, then
// the loggers, then the DNS cache. Call it after the agents are destroyed, since a destructor
// running later would add its logger to the list again.
void CommonGwVodavoZever::cleanup() {
    AsyncUrlLoaderImpl::cleanupProcessState();
    retiredLoggers().clear();
    SimpleDNSCache::cleanup();
}

// The parser keeps a plain pointer to jsonCache_, and timers_ needs the handle of window_. Members
// are initialised in the order the class declares them, so the cache must stay declared before the
// parser and the window before the timers.
CommonGwVodavoZever::CommonGwVodavoZever()
    : converter_(std::make_unique<MessageConverter>(kConverterCacheCapacity)),
      jsonCache_(std::make_unique<SimpleObjectCache>(SimpleObjectCache::defaultRawDataConverter(),
                                                     kConverterCacheCapacity)),
      jsonParser_(std::make_unique<JsonMessageParser>(jsonCache_.get())),
      window_([this](platform::Message& message) { return onWindowMessage(message); }),
      timers_(window_.handle(), UserMessageConstants::FIRST_REQUEST_TIMER_ID) {
    // The event window is a single setting for the whole process, so the agent built last receives
    // the loader events.
    AsyncUrlLoaderImpl::setUrlLoadingEventWindow(window_.handle());
    // The channel reports to this agent, and those reports are posted to the window. It is
    // therefore created last, when the window already exists.
    channel_ = std::make_unique<LumawaveChannel>(this);
}

CommonGwVodavoZever::~CommonGwVodavoZever() {
    // The channel's thread stops first, so nothing posts to the window once it is gone.
    channel_.reset();
    // Requests still in flight are canceled and cut loose: their transfers read only their own
    // copies of the settings, and neither the operations nor their handlers hear from them again.
    for (const PendingRequest& pending : pending_)
        static_cast<AsyncRequestOperationImpl*>(pending.operation.get())->detachAgent();
    // A newer agent may have registered its own window in the meantime; clearing the setting
    // without this test would cut that agent off from its loader events.
    if (AsyncUrlLoaderImpl::getUrlLoadingEventWindow() == window_.handle())
        AsyncUrlLoaderImpl::setUrlLoadingEventWindow(0);
    window_.destroy();
    // Transfers still running post to a window that no longer exists: their events are
    // dropped, and the process clean-up deletes their loaders.
    pending_.clear();
    // Moving the unique_ptr leaves the FileLogger at its address, so the plain pointers that
    // internalAsyncRequest gave to loaders stay valid.
    if (logger_)
        retiredLoggers().push_back(std::move(logger_));
}

// Copies the settings into the agent, the channel and clientInfo_, then loads the message
// definitions. Nothing is returned: a caller learns of a failure only from `error`, and by then
// the settings have already been applied.
void CommonGwVodavoZever::initialize(const RefCountedPtr<VodavoZeverConfig>& config,
                                     ErrorInfo* error) {
    AbstractVodavoZever::initialize(config, error);
    CheckTransferWiring("gateway agent");
    // A manager that was set earlier is kept. doStart repeats this step, which covers a container
    // that did not exist yet at this point.
    if (!getErrorManager() && VodavoZeverContainer::instance())
        setErrorManager(VodavoZeverContainer::instance()->getErrorManager());
    const PropertySet& props = *this;

    // The log file is opened only here, and only for a level above 0. A later configuration change
    // alters the level but creates no logger, which is why the log methods test the pointer as
    // well as the level.
    verbose_ = intProperty(props, C::PROP_CLIENT_AGENT_VERBOSE);
    if (verbose_ > 0) {
        std::string fileName = getProperty(C::PROP_CLIENT_AGENT_LOG_FILE);
        if (fileName.empty())
            fileName = "commongw.log";
        logger_ = std::make_unique<FileLogger>(fileName);
    }
    // The channel gets a plain pointer, null when logging is off. The agent stays the owner, and
    // its destructor ends the channel before it moves the logger away.
    channel_->setLogger(logger_.get());
    realServiceVerbose_ = intProperty(props, C::PROP_REAL_SERVICE_VERBOSE);
    channel_->setVerboseLevel(realServiceVerbose_);
    channel_->setHttpTimeout(intProperty(props, C::PROP_REAL_SERVICE_TIMEOUT));
    setTimeout(intProperty(props, C::PROP_REQUEST_TIMEOUT));
    serviceBaseUrl_ = getProperty(C::PROP_SERVICE_URL);
    realServiceUrl_ = getProperty(C::PROP_REAL_SERVICE_URL);
    channel_->setRealServiceUrl(realServiceUrl_);
    // The channel receives the address of the agent's own object before the certificate, user
    // agent and proxy are filled in below. The same object is given to each loader in
    // internalAsyncRequest.
    channel_->setClientInfo(&clientInfo_);
    const std::string caFile = getProperty(C::PROP_CACERT_FILE);
    if (!caFile.empty())
        clientInfo_.setCertFile(caFile);
    ignoreCertErrors_ =
        StringUtil::parseBooleanValue(getProperty(C::PROP_IGNORE_CERT_VERIFICATION_ERROR).c_str());
    channel_->setIgnoreCertErrors(ignoreCertErrors_);
    std::string userAgent = getProperty(C::PROP_CLIENT_USER_AGENT);
    clientInfo_.setUserAgent(userAgent.empty() ? C::DEFAULT_USER_AGENT : userAgent);

    const std::string proxy = getProperty(C::PROP_PROXY_INFO);
    std::string proxyHost;
    int proxyPort = 0;
    // The parsed host and port serve only this check. The text is passed on whole, and with any
    // result other than 2 no proxy is set here.
    if (VarendaVuzadiFxUtil::parseProxyInfo(proxy, proxyHost, proxyPort) == 2)
        clientInfo_.setProxy(proxy);
    const std::string proxyUser = getProperty(C::PROP_PROXY_USER);
    if (!proxyUser.empty())
        clientInfo_.setProxyUser(proxyUser);
    const std::string proxyPassword = getProperty(C::PROP_PROXY_PASSWORD);
    if (!proxyPassword.empty())
        clientInfo_.setProxyPassword(proxyPassword);

    readChangeableProperties();
    // With a null `error` the local object takes its place, so the checks below can still stop the
    // set-up; the details are then lost to the caller.
    ErrorInfo local(C::ComponentCode_VodavoZever);
    ErrorInfo* target = error ? error : &local;
    converter_->initialize(*this, target);  // the raw-body flag ("create-raw-body-field")
    converter_->loadMessageDef(getProperty(C::PROP_MESSAGE_DEF_FILE).c_str(), target);
    // This covers both converter steps, and also an error that the base class set-up left in the
    // caller's object.
    if (target->hasError())
        return;
    const MessageDefManager& defs = converter_->getMessageDefManager();
    // Both definitions are required, because the channel is given their field names. "price" is
    // tested first: if both are missing, only "price" is named in the error, and if just
    // "tradeprice" is missing, the price names have already been handed over.
    for (const char* type : {"price", "tradeprice"}) {
        const MessageTypeDef* def = defs.getMessageDefByName(type);
        if (!def) {
            target->setComponentCode(C::ComponentCode_VodavoZever);
            target->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
            target->setErrorCode(VodavoZeverConstants::ERR_UnexpectedError);
            target->setErrorMessage(std::string("required message definition for ") + type +
                                    " is missing");
            return;
        }
        // `type` is a plain character pointer; without the std::string the comparison would be of
        // addresses, not of text.
        if (std::string(type) == "price")
            channel_->setPriceFieldNames(fieldNames(*def));
        else
            channel_->setTradePriceFieldNames(fieldNames(*def));
    }
}

// Shared by initialize and fireConfigChanged, so both apply the same lower bounds. A configured 0
// becomes 10, 5 or 36 respectively, which means a retry count of 0 does not switch retrying off.
void CommonGwVodavoZever::readChangeableProperties() {
    const PropertySet& props = *this;
    heartbeatInterval_ = atLeastOne(intProperty(props, C::PROP_OUTGOING_HEARTBEAT_INTERVAL), 10);
    retryInterval_ = atLeastOne(intProperty(props, C::PROP_AUTO_RETRY_INTERVAL), 5);
    channel_->setRetryInterval(retryInterval_);
    maxRetryCount_ = atLeastOne(intProperty(props, C::PROP_MAX_REAL_SERVICE_RETRY_COUNT), 36);
    channel_->setMaxRetryCount(maxRetryCount_);
}

// Merges the current config into the agent's properties and reads part of them again. The log
// file, HTTP time-out, certificate settings, user agent, proxy and message definitions are not
// read again; they keep what initialize gave them. A new service URL applies to requests started
// afterwards, since each loader gets its full address when it is started.
void CommonGwVodavoZever::fireConfigChanged() {
    if (RefCountedPtr<VodavoZeverConfig> config = getConfig())
        mergeProperties(*config);
    const PropertySet& props = *this;
    verbose_ = intProperty(props, C::PROP_CLIENT_AGENT_VERBOSE);
    realServiceVerbose_ = intProperty(props, C::PROP_REAL_SERVICE_VERBOSE);
    channel_->setVerboseLevel(realServiceVerbose_);
    setTimeout(intProperty(props, C::PROP_REQUEST_TIMEOUT));
    serviceBaseUrl_ = getProperty(C::PROP_SERVICE_URL);
    realServiceUrl_ = getProperty(C::PROP_REAL_SERVICE_URL);
    channel_->setRealServiceUrl(realServiceUrl_);
    readChangeableProperties();
}

void CommonGwVodavoZever::setProxy(const std::string& proxy) {
    clientInfo_.setProxy(proxy);
}

// Despite the name, the start runs within this call. The error object is only there to satisfy the
// signature: doStart ignores its parameter.
void CommonGwVodavoZever::asyncStart() {
    KX_CHECK_UI_THREAD();
    ErrorInfo ignored;
    doStart(&ignored);
}

// Calling this while running changes nothing beyond filling in a missing error manager.
void CommonGwVodavoZever::doStart(ErrorInfo*) {
    if (!getErrorManager() && VodavoZeverContainer::instance())
        setErrorManager(VodavoZeverContainer::instance()->getErrorManager());
    if (running_)
        return;
    running_ = true;
    setStatus(VZ_STATUS_STARTED);
    // The account id reaches the channel when an ordinary login request is prepared. On a first
    // start it is normally still empty, and the channel is then started by preprocessReplyMessage
    // once the login succeeds.
    if (!channel_->getAccountId().empty())
        channel_->start();
}

// Only the push channel is stopped. Pending requests go on, and the session ids are kept. Clearing
// running_ lets a later doStart take effect again.
void CommonGwVodavoZever::stop() {
    KX_CHECK_UI_THREAD();
    running_ = false;
    channel_->stop(nullptr);
}

// Logging in is done by sending a login request, whose reply preprocessReplyMessage evaluates. The
// error here is posted, so listeners hear of it after this call has returned.
void CommonGwVodavoZever::asyncLogin() {
    KX_CHECK_UI_THREAD();
    asyncFireVodavoZeverError(ErrorInfo(C::ComponentCode_VodavoZever,
                                        VodavoZeverConstants::ErrorDomain_VodavoZever,
                                        ErrorInfo::ERR_UNSOPPORTED_FUNCTION,
                                        "unsupported function(CommonGwVodavoZever::asyncLogin)"));
}

// No session state is touched: the ids and serial numbers of the last login stay in use.
void CommonGwVodavoZever::doLogout() {
    KX_CHECK_UI_THREAD();
    asyncFireVodavoZeverError(ErrorInfo(C::ComponentCode_VodavoZever,
                                        VodavoZeverConstants::ErrorDomain_VodavoZever,
                                        ErrorInfo::ERR_UNSOPPORTED_FUNCTION,
                                        "unsupported function(CommonGwVodavoZever::doLogout)"));
}

// Unlike asyncLogin and doLogout, this reports through the caller's object and the return value,
// and listeners hear nothing. A null `error` is allowed.
bool CommonGwVodavoZever::send(const RefCountedPtr<VodavoZeverMessage>&, ErrorInfo* error) {
    if (error) {
        error->setComponentCode(C::ComponentCode_VodavoZever);
        error->setDomain(VodavoZeverConstants::ErrorDomain_VodavoZever);
        error->setErrorCode(ErrorInfo::ERR_UNSOPPORTED_FUNCTION);
        error->setErrorMessage(
            "notice from client to server is not supported(CommonGwVodavoZever::send)");
    }
    return false;
}

// A line is written when its level does not exceed verbose_: at 3, lines of level 1 and 3 appear
// and those of level 5 do not. The text must bring its own line end. It is passed as an argument,
// not as the format, so percent signs in it are harmless.
void CommonGwVodavoZever::logLine(int level, const std::string& tagAndText) const {
    if (logger_ && verbose_ >= level)
        logger_->log("%s%s", logLinePrefix().c_str(), tagAndText.c_str());
}

// Writes to the same file as logLine but is governed by the real-service level, and adds the line
// end itself.
void CommonGwVodavoZever::logRealService(int level, const std::string& text) const {
    if (logger_ && realServiceVerbose_ >= level)
        logger_->log("%s[lumawave]%s\n", logLinePrefix().c_str(), text.c_str());
}

// ---- the window and its events -------------------------------------------------------------

platform::MessageResult CommonGwVodavoZever::onWindowMessage(platform::Message& message) {
    switch (message.message) {
        case platform::kTimerMessage:
            OnTimer(static_cast<uint32_t>(message.wParam));
            return 0;
        case UserMessageConstants::WM_URL_LOADING_EVENT:
            AsyncUrlLoaderImpl::handleUrlLoadingMessage(message);
            return 0;
        case UserMessageConstants::WM_CANCEL_URL_LOADER: {
            // Named by serial: a request for a loader that has ended reaches no other loader.
            AsyncUrlLoaderImpl* loader =
                AsyncUrlLoaderImpl::findRegistered(static_cast<uint64_t>(message.wParam));
            // The pointer in lParam is only compared, not followed. The cancel goes to the object
            // found by serial, and only if both name the same loader.
            if (loader != nullptr && reinterpret_cast<platform::LParam>(loader) == message.lParam)
                loader->cancel();
            return 0;
        }
        case UserMessageConstants::WM_CLIENT_AGENT_EVENT:
            // The record is handled by reference, so its contents must not be kept beyond this
            // call unless they are copied or counted.
            if (message.lParam)
                fireVodavoZeverEvent(*reinterpret_cast<VodavoZeverEventInfo*>(message.lParam));
            return 0;
        case UserMessageConstants::WM_VENTEL_CHANNEL_EVENT:
            return 0;
        default:
            return 0;
    }
}

// Also called from the channel's thread through the handleReal methods, so it does nothing but
// post. A failed post is logged and not tried again.
void CommonGwVodavoZever::postEvent(std::unique_ptr<VodavoZeverEventInfo> event) {
    // Read before the call below, which moves the event away; the log line still needs it.
    const int kind = event->kind;
    if (platform::PostOwnedRecord(window_.handle(), UserMessageConstants::WM_CLIENT_AGENT_EVENT,
                                  static_cast<platform::WParam>(kind),
                                  std::move(event)) != platform::PostStatus::Posted)
        logLine(1, "[vodavoZever]failed to post agent event " + std::to_string(kind) + "\r\n");
}

void CommonGwVodavoZever::asyncFireVodavoZeverError(const ErrorInfo& error) {
    auto event = std::make_unique<VodavoZeverEventInfo>();
    event->kind = EVENT_ERROR;
    // The event needs its own copy, since the caller's error may be a temporary that is gone
    // before the window gets the message.
    event->error = std::make_unique<ErrorInfo>(error);
    postEvent(std::move(event));
}

void CommonGwVodavoZever::asyncFireReplyHandlerOnError(AsyncRequestOperation* operation,
                                                       const ErrorInfo& error) {
    auto event = std::make_unique<VodavoZeverEventInfo>();
    event->kind = EVENT_REPLY_HANDLER_ERROR;
    // The counted reference keeps the operation alive until the window has handled the event, even
    // if it leaves the pending list first.
    event->operation = RefCountedPtr<AsyncRequestOperation>(operation);
    event->error = std::make_unique<ErrorInfo>(error);
    postEvent(std::move(event));
}

// The receiving end of postEvent. Which members of the event are filled depends on its kind, so
// payload pointers are tested before use; an unknown kind is ignored.
void CommonGwVodavoZever::fireVodavoZeverEvent(VodavoZeverEventInfo& event) {
    switch (event.kind) {
        case EVENT_ERROR_LEGACY:
        case EVENT_ERROR:
            if (event.error)
                fireVodavoZeverError(*event.error);
            break;
        case EVENT_REPLY_HANDLER_ERROR:
            if (event.operation && event.error)
                fireReplyHandlerOnError(event.operation.get(), event.operation->getReplyHandler(),
                                        event.operation->getRequest(), *event.error,
                                        event.operation->getUserObject());
            break;
        case EVENT_REAL_SERVICE_CONNECTED:
            onRealServiceConnected();
            break;
        case EVENT_REAL_SERVICE_STOPPED:
            // Listeners get the error first and then the stop report with the same error. A stop
            // without an error passes null to fireOnStopped.
            if (event.error)
                fireVodavoZeverError(*event.error);
            fireOnStopped(event.error.get());
            break;
        case EVENT_REAL_EVENTS_CURRENT:
            // handleRealEventsCurrent sends the flag as the text "1" or "0".
            fireOnRealTimeEventsCurrent(event.text1 == "1");
            break;
        case EVENT_REAL_NOTICE:
            if (event.buffer)
                onRealNotice(event.buffer.get(), event.length);
            break;
        case EVENT_CLEAR_REAL_SERVICE_ERRORS:
            // Reset before the errors are cleared: a payload that arrives on the channel's thread
            // during the clearing can then post a new request instead of being swallowed. It is
            // reset even without an error manager, or no further request would ever be posted.
            clearErrorsPending_ = false;
            if (VodavoZeverErrorManager* manager = getErrorManager()) {
                manager->clearErrorOfType(ERRTYPE_NETWORK_FAILURE, C::ComponentCode_Lumawave);
                manager->clearErrorOfType(ERRTYPE_SYSTEM_ERROR, C::ComponentCode_Lumawave);
            }
            break;
        default:
            break;
    }
}

}  // namespace kxl
