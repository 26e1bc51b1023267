#include "services/Http.h"

namespace services {

std::string UrlForLog(const std::string& url) { return engine::WebRequest::ForLog(url); }

HttpResult HttpSend(const HttpRequest& request) {
  engine::WebRequestOptions options;
  options.connectTimeout = request.connectTimeout;
  options.totalTimeout = request.totalTimeout;
  options.maxBody = request.maxBody;
  options.method = request.method;
  options.body = request.body;
  options.headers = request.headers;
  options.followRedirects = true;
  options.abort = request.abort;
  HttpResult result;
  result.response = engine::WebRequest::Send(request.url, options);
  result.refused = result.response.refused;
  return result;
}

}  // namespace services
