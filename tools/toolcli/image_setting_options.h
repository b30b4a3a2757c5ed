#pragma once
// The image options of tools that take a whole image settings block (the IP_ fields):
// each option written straight into its byte, --balance into the three offsets.
#include <cstdint>
#include <string>

#include "image_options.h"
#include "tool_cli.h"

namespace m3cli {

template <typename Settings>
void add_image_setting_options(CLI::App& app, Settings& settings) {
    for (const ImageOptionSpec& image : kImageOptions) {
        const auto field = ip_field<Settings>(image.setting);
        app.add_option_function<int>(
               image.name, [&settings, field](int v) { settings.*field = static_cast<std::int8_t>(v); }, image.help)
            ->check(int_range(image.low, image.high))
            ->type_name("N");
    }
    app.add_option_function<std::string>(
           "--balance",
           [&settings](const std::string& v) {
               const auto rgb = balance_or_refuse("--balance", v);
               settings.IP_Red = static_cast<std::int8_t>(rgb[0]);
               settings.IP_Green = static_cast<std::int8_t>(rgb[1]);
               settings.IP_Blue = static_cast<std::int8_t>(rgb[2]);
           },
           "colour balance offsets")
        ->type_name("R,G,B");
}

}  // namespace m3cli
