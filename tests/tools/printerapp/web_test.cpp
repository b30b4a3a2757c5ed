// The printer's web page as a browser sees it: the media and the photo settings shown
// with their labels, a setting changed and saved through the form reaching the printer's
// defaults and the next job's image, and (where Debian's chromium is installed) the page
// rendered headless to a screenshot.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

#include "picture_write.h"
#include "server_fixture.h"

namespace fs = std::filesystem;
using printerapp_test::IppReply;
using printerapp_test::Server;

namespace {

// One HTTP/1.0 exchange with the server on 127.0.0.1: the whole answer, headers included.
std::string http(int port, const std::string& request) {
    // Returns an empty string when the connection fails or the request isn't sent whole in the one
    // call, so a caller sees the failure as a missing text in its own check.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.data(), request.size(), 0) == static_cast<ssize_t>(request.size())) {
        char buffer[8192];
        // The request is HTTP/1.0 without keep-alive, so the server closing the connection marks
        // the end of the answer; recv then returns 0. An error (-1) ends the loop as well, with
        // what has arrived so far.
        for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return answer;
}

// The last "\r\n" is the blank line that ends the headers and has to stay even when no cookie is
// given. English is requested because the tests look for English text.
std::string get(int port, const std::string& path, const std::string& cookie = {}) {
    return http(port, "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nAccept-Language: en\r\n" + (cookie.empty() ? "" : "Cookie: " + cookie + "\r\n") + "\r\n");
}

// The form goes out as it is given, so its values must already be URL-encoded; Content-Length is
// counted from that same string.
std::string post(int port, const std::string& path, const std::string& cookie, const std::string& form) {
    return http(port, "POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                          "\r\nAccept-Language: en\r\nCookie: " + cookie +
                          "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                          std::to_string(form.size()) + "\r\n\r\n" + form);
}

// Returns the first capture group of the first match, so the pattern needs one pair of
// parentheses. No match gives an empty string, which the caller has to check where it matters.
std::string match(const std::string& text, const std::string& pattern) {
    std::smatch m;
    return std::regex_search(text, m, std::regex(pattern)) ? m[1].str() : std::string();
}

// Each test starts a server of its own and drops it with the fixture. The fatal assertion in SetUp
// keeps the test body from running without one, so the tests use the pointer unchecked.
class WebInterface : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        server = Server::start(why);
        ASSERT_NE(server, nullptr) << why;
    }
    std::unique_ptr<Server> server;
};

TEST_F(WebInterface, ShowsTheModelsMediaAndPhotoSettings) {
    const std::string page = get(server->port(), "/M3/printing");
    // Compared as literal markup, so the order of the attributes counts too. Where a value is
    // given it is the setting before any change, such as 41, the middle of 1 to 81.
    for (const char* shown : {"name=\"m3-vivid-mode\" min=\"0\" max=\"4\" value=\"1\"",
                              "name=\"m3-effect\" min=\"0\" max=\"11\"", "name=\"m3-brightness\" min=\"-128\" max=\"127\"",
                              "name=\"m3-contrast\"", "name=\"m3-saturation\"",
                              "name=\"m3-color-balance\" min=\"1\" max=\"81\" value=\"41\"",
                              "type=\"checkbox\" name=\"m3-white-balance\"", "name=\"m3-sharpening\"",
                              "type=\"checkbox\" name=\"m3-noise-reduction\""}) {
        EXPECT_NE(page.find(shown), std::string::npos) << shown;
    }
    const std::string media = get(server->port(), "/M3/media");
    // Registered sizes carry PAPPL's labels, the others their PWG names.
    for (const char* paper : {"Hagaki", "A4", "om_sticker-sheet_100x148mm", "om_16-sticker-sheet_100x148mm",
                              "om_credit-card-size_54x86mm", "om_wide-card_101.6x203.2mm"}) {
        EXPECT_NE(media.find(paper), std::string::npos) << paper;
    }
}

TEST_F(WebInterface, ASettingSavedThroughTheFormReachesTheNextJob) {
    const std::string page = get(server->port(), "/M3/printing");
    // The form is accepted as a browser would send it: with the session value from the page's form
    // and the cookie from the same answer. The cookie pattern stops at the first semicolon, so
    // "a=b; path=/" gives "a=b".
    const std::string session = match(page, "name=\"session\" value=\"([0-9a-f]+)\"");
    const std::string cookie = match(page, "Set-Cookie: ([^;\\r\\n]+)");
    ASSERT_FALSE(session.empty()) << page;
    // The two checkboxes are left out, as a browser leaves out unticked ones. Vivid mode 1 and
    // colour balance 41 repeat what the page shows at the start; brightness 60 is the change
    // followed below.
    const std::string saved = post(server->port(), "/M3/printing", cookie,
                                   "session=" + session + "&m3-brightness=60&m3-vivid-mode=1&m3-effect=0&m3-contrast=0"
                                   "&m3-saturation=0&m3-color-balance=41&m3-sharpening=0");
    EXPECT_NE(saved.find("Changes saved"), std::string::npos) << saved;

    // Asks over IPP rather than reading the page again, so the value is seen to have reached the
    // printer's attributes and not just the web form.
    const IppReply defaults = server->request(
        server->printer_uri(), {"OPERATION Get-Printer-Attributes", "GROUP operation-attributes-tag",
                                "ATTR charset attributes-charset utf-8", "ATTR naturalLanguage attributes-natural-language en",
                                "ATTR uri printer-uri $uri", "ATTR keyword requested-attributes m3-brightness-default"});
    EXPECT_EQ(defaults.attribute("m3-brightness-default"), "60") << defaults.output;

    // A job that names no brightness prints as m3print prints with --brightness 60.
    const fs::path photo = server->folder() / "photo.jpg";
    picture::RgbImage picture{300, 450, std::vector<std::uint8_t>(300 * 450 * 3, 100)};
    ASSERT_TRUE(picture::write_jpeg(photo, picture, 90).ok());
    const IppReply job = server->print(photo, "image/jpeg", {}, "after-form");
    ASSERT_TRUE(job.job_id) << job.output;
    // Printing goes on after the request is answered, so the output may be read only once the job
    // has completed.
    ASSERT_EQ(server->wait_for_job(*job.job_id), "completed");
    const fs::path expected = server->folder() / "expected.prn";
    // The paths stand in single quotes for the shell. Orientation and borderless have to agree
    // with what the server uses for a job without options, since the two outputs are compared byte
    // for byte.
    const std::string command = std::string("'") + M3PRINT_PROGRAM + "' --root '" + PRINTERAPP_ROOT + "' --output '" +
                                expected.string() + "' --orientation auto --borderless --brightness 60 '" +
                                photo.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto files = server->delivered();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(printerapp_test::read_file(files.front()), printerapp_test::read_file(expected));
}

TEST_F(WebInterface, RendersInHeadlessChromium) {
    // The shell's exit status tells whether the browser is found; without it the test is skipped,
    // not failed.
    if (std::system("command -v chromium > /dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
    const fs::path shot = server->folder() / "printing.png";
    // A browser that hangs is ended after 60 seconds, and the non-zero status of timeout then
    // fails the assertion. The profile lies in the server's folder, apart from the user's own.
    const std::string command = "timeout 60 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars "
                                "--user-data-dir='" + (server->folder() / "chromium").string() +
                                "' --window-size=1100,1500 --screenshot='" + shot.string() + "' http://127.0.0.1:" +
                                std::to_string(server->port()) + "/M3/printing > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(fs::exists(shot));
    // A page with its text and form, not a blank or an error page.
    EXPECT_GT(fs::file_size(shot), 20000u);
    // The variable names the path for a copy to look at. Without overwrite_existing, copy_file
    // would throw when an earlier run has left a file there.
    if (const char* keep = std::getenv("PRINTERAPP_SCREENSHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
}

}  // namespace
