#pragma once

#include "platform/http/HttpClient.h"
#include "platform/http/HttpRequest.h"

namespace platform {

// One transfer on the calling thread, for code that has a thread of its own to wait on (the
// server's check with a sign-in provider, the desktop host's sign-in). The same rules as the
// shared client: web addresses only, certificates checked, the time-outs and overall deadline
// of `options`, and no more body than its cap. The request's handler and owner are not used.
HttpResponse fetchNow(const HttpRequest& request, const HttpClientOptions& options);

}  // namespace platform
