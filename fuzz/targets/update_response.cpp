// What a web server may answer to the update check, and the addresses the
// check may be pointed at.
#include <algorithm>

#include "FuzzSupport.h"
#include "update/UpdateCheck.h"
#include "update/WebGetText.h"

namespace tolvane::fuzz {

int FuzzUpdateResponse(const uint8_t* data, size_t size) {
    Input input(data, size);
    const std::string address = input.Text(200);
    WebAddress target;
    if (SplitWebAddress(address, target)) {
        const std::string request = BuildGetRequest(target, input.Text(100));
        // The request line, four headers and the empty line: whatever the
        // address or agent hold, they cannot add a line or end the headers.
        FUZZ_CHECK(request.find("\r\n\r\n") == request.size() - 4);
        FUZZ_CHECK(std::count(request.begin(), request.end(), '\n') == 6);
        FUZZ_CHECK(std::count(request.begin(), request.end(), '\r') == 6);
        for (const char c : target.host + target.path)
            FUZZ_CHECK(static_cast<unsigned char>(c) > ' ' && c != 0x7F);
    }

    // The client never reads more than its buffer holds.
    const std::string_view response = input.Rest().substr(0, kReceiveBufferSize);
    const std::string head = ResponseBodyHead(response);
    FUZZ_CHECK(head.size() <= 3);
    ParseVersionNumber(head);
    ParseVersionNumber(std::string(response));
    return 0;
}

}  // namespace tolvane::fuzz

TOLVANE_FUZZ_ENTRY(tolvane::fuzz::FuzzUpdateResponse)
