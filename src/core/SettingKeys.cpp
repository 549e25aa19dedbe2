/*
 * Holds the table of setting names with the type expected for each, and hands it out as a
 * read-only view. No values or defaults stand here, not even for the password and key rows; a row
 * only declares that a name is known and what type it has.
 */
#include "core/SettingKeys.h"

namespace {

using T = Settings::Type;

// A name here has to match the spelling used in the settings, prefix and case included, or a valid
// entry would count as unknown. Rows are grouped by the feature that reads them. Number is used
// for the durations in seconds, Int for counts, ports and ids.
constexpr Settings::Key kKeys[] = {
    // the tamper-checked store
    {"encrypted_prefs.private_key", T::String},
    {"encrypted_prefs.salt0", T::String},
    {"encrypted_prefs.salt1", T::String},
    {"encrypted_prefs.salt2", T::String},
    {"encrypted_prefs.salt3", T::String},
    {"encrypted_prefs.salt4", T::String},
    // GIF share and upload
    {"share.ftp_host", T::String},
    {"share.ftp_user", T::String},
    {"share.ftp_password", T::String},
    {"share.ftp_require_tls", T::Bool},
    {"share.image_base_url", T::String},
    // more-games page
    {"moregames.server_url", T::String},
    {"moregames.home_url", T::String},
    // design tables, remote tuning values, publisher server
    {"sheets.server_url", T::String},
    {"remote_config.server_url", T::String},
    {"publisher.base_url", T::String},
    // crash mail
    {"crash_mail.host", T::String},
    {"crash_mail.port", T::Int},
    {"crash_mail.sender", T::String},
    {"crash_mail.password", T::String},
    {"crash_mail.recipient", T::String},
    // the stand-in of the publisher's Android layer
    {"android.sdk_int", T::Int},
    {"android.network", T::Bool},
    {"android.video_seconds", T::Number},
    {"android.video_answer", T::String},
    {"android.appraise_seconds", T::Number},
    {"android.exit_answer", T::String},
    {"android.channel", T::String},
    {"android.device_id", T::Bool},
    // minor protection
    {"minors.game_id", T::Int},
    {"minors.valid_url", T::String},
    {"minors.get_health_seconds_url", T::String},
    {"minors.set_health_seconds_url", T::String},
    {"minors.exemption_adult_ids", T::List},
    {"minors.exemption_children_ids", T::List},
    // the build's publisher settings ("AndroidBuild")
    {"AndroidBuild.gameId", T::String},
    {"AndroidBuild.androidChannel", T::String},
    {"AndroidBuild.isShowRate", T::Bool},
    {"AndroidBuild.isShowSplash", T::Bool},
    {"AndroidBuild.quickProductCode", T::String},
    {"AndroidBuild.adNetworkAppId", T::String},
    // network
    {"net.connect_timeout_s", T::Number},
    {"net.timeout_s", T::Number},
    {"net.ca_file", T::String},
    {"net.max_transfers", T::Int},
    {"net.max_waiting", T::Int},
    // the desktop stand-ins: font, share sheet
    {"render.font", T::String},
    {"mobile.share_seconds", T::Number},
    {"mobile.share_answer", T::String},
};

}  // namespace

// The span takes its length from the array, so adding a row needs no count changed elsewhere. It
// points at static storage and stays valid for the whole run; callers own nothing.
std::span<const Settings::Key> KnownSettingKeys() { return kKeys; }
