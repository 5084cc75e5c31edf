#include "graph/GraphSignIn.h"

#include "graph/BrowserGraphSignIn.h"

namespace {

std::shared_ptr<BrowserGraphSignIn> standardBrowserSignIn()
{
    static const auto signIn = std::make_shared<BrowserGraphSignIn>(BrowserGraphSignIn::Services{});
    return signIn;
}

} // namespace

bool GraphSignIn::receiveCallback(const QUrl &)
{
    return false;
}

std::shared_ptr<GraphSignIn> GraphSignIn::standard()
{
    return standardBrowserSignIn();
}

void GraphSignIn::installBrowserOpener(BrowserOpener opener)
{
    standardBrowserSignIn()->setBrowserOpener(std::move(opener));
}
