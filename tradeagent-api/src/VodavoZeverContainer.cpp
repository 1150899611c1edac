/*
 * Keeps one library-wide object through which the agent, the error manager and the news and chart
 * services are registered as plain pointers. It exists from static initialisation until cleanup.
 */
#include "tradeagent-api/VodavoZeverContainer.h"

#include "tradeagent-api/ChartService.h"
#include "tradeagent-api/VodavoZever.h"
#include "tradeagent-api/VodavoZeverErrorManager.h"
#include "tradeagent-api/XmlNewsService.h"

namespace kxl {

// Created when the library is loaded; reachable (never a leak) until cleanup.
VodavoZeverContainer* VodavoZeverContainer::s_instance = new VodavoZeverContainer();

VodavoZeverContainer* VodavoZeverContainer::instance() {
    return s_instance;
}

void VodavoZeverContainer::cleanup() {
    delete s_instance;
    // Makes instance() return null from now on, and a second cleanup harmless, since deleting null
    // does nothing.
    s_instance = nullptr;
}

VodavoZeverContainer::VodavoZeverContainer() = default;

// The registered objects are only forgotten, not deleted; whoever made them must free them.
VodavoZeverContainer::~VodavoZeverContainer() {
    agent_ = nullptr;
    errorManager_ = nullptr;
    newsService_ = nullptr;
    chartService_ = nullptr;
}

void VodavoZeverContainer::setVodavoZever(VodavoZever* agent) {
    agent_ = agent;
}

void VodavoZeverContainer::setErrorManager(VodavoZeverErrorManager* manager) {
    errorManager_ = manager;
}

void VodavoZeverContainer::setXmlNewsService(XmlNewsService* service) {
    newsService_ = service;
}

void VodavoZeverContainer::setChartService(ChartService* service) {
    chartService_ = service;
}

}  // namespace kxl
