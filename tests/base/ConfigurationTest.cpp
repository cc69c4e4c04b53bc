// Settings, config files and the capability flags parsed from a driver's
// extension list (no GL context here: the facts are handed in).
#include <gtest/gtest.h>

#include <string>

#include "TempDirectory.h"
#include "tern/base/Configuration.h"
#include "tern/base/EventCustom.h"
#include "tern/base/FileUtils.h"
#include "tern/base/PropertyList.h"

namespace tern {
namespace {

// What Mesa 22.3 (llvmpipe, OpenGL ES 3.2 context) reports as GL_EXTENSIONS.
const char* const kMesaExtensions =
    "GL_EXT_blend_minmax GL_EXT_multi_draw_arrays GL_EXT_texture_filter_anisotropic GL_EXT_texture_compression_s3tc "
    "GL_EXT_texture_compression_dxt1 GL_EXT_texture_compression_rgtc GL_EXT_texture_format_BGRA8888 "
    "GL_OES_compressed_ETC1_RGB8_texture GL_OES_depth24 GL_OES_element_index_uint GL_OES_fbo_render_mipmap "
    "GL_OES_mapbuffer GL_OES_rgb8_rgba8 GL_OES_standard_derivatives GL_OES_stencil8 GL_OES_texture_3D "
    "GL_OES_texture_float GL_OES_texture_float_linear GL_OES_texture_half_float GL_OES_texture_half_float_linear "
    "GL_OES_texture_npot GL_OES_vertex_half_float GL_EXT_draw_instanced GL_EXT_texture_sRGB_decode GL_OES_EGL_image "
    "GL_OES_depth_texture GL_OES_packed_depth_stencil GL_EXT_texture_type_2_10_10_10_REV GL_NV_conditional_render "
    "GL_OES_get_program_binary GL_APPLE_texture_max_level GL_EXT_discard_framebuffer GL_EXT_read_format_bgra "
    "GL_NV_pack_subimage GL_EXT_frag_depth GL_NV_fbo_color_attachments GL_OES_EGL_image_external GL_OES_EGL_sync "
    "GL_OES_vertex_array_object GL_OES_viewport_array GL_ANGLE_pack_reverse_row_order "
    "GL_ANGLE_texture_compression_dxt3 GL_ANGLE_texture_compression_dxt5 GL_EXT_occlusion_query_boolean "
    "GL_EXT_robustness GL_EXT_texture_rg GL_EXT_unpack_subimage GL_NV_draw_buffers GL_NV_read_buffer GL_NV_read_depth "
    "GL_NV_read_depth_stencil GL_NV_read_stencil GL_EXT_draw_buffers GL_EXT_map_buffer_range GL_KHR_debug "
    "GL_KHR_robustness GL_KHR_texture_compression_astc_ldr GL_NV_pixel_buffer_object GL_OES_depth_texture_cube_map "
    "GL_OES_required_internalformat GL_OES_surfaceless_context GL_EXT_color_buffer_float GL_EXT_debug_label "
    "GL_EXT_sRGB_write_control GL_EXT_separate_shader_objects GL_EXT_shader_framebuffer_fetch GL_EXT_shader_group_vote "
    "GL_EXT_shader_implicit_conversions GL_EXT_shader_integer_mix GL_EXT_tessellation_point_size "
    "GL_EXT_tessellation_shader GL_ANDROID_extension_pack_es31a GL_ARM_shader_framebuffer_fetch_depth_stencil "
    "GL_EXT_base_instance GL_EXT_compressed_ETC1_RGB8_sub_texture GL_EXT_copy_image GL_EXT_draw_buffers_indexed "
    "GL_EXT_draw_elements_base_vertex GL_EXT_gpu_shader5 GL_EXT_polygon_offset_clamp GL_EXT_primitive_bounding_box "
    "GL_EXT_render_snorm GL_EXT_shader_io_blocks GL_EXT_texture_border_clamp GL_EXT_texture_buffer "
    "GL_EXT_texture_cube_map_array GL_EXT_texture_norm16 GL_EXT_texture_view GL_KHR_blend_equation_advanced "
    "GL_KHR_blend_equation_advanced_coherent GL_KHR_context_flush_control GL_KHR_robust_buffer_access_behavior "
    "GL_NV_image_formats GL_NV_shader_noperspective_interpolation GL_OES_copy_image GL_OES_draw_buffers_indexed "
    "GL_OES_draw_elements_base_vertex GL_OES_gpu_shader5 GL_OES_primitive_bounding_box GL_OES_sample_shading "
    "GL_OES_sample_variables GL_OES_shader_io_blocks GL_OES_shader_multisample_interpolation "
    "GL_OES_tessellation_point_size GL_OES_tessellation_shader GL_OES_texture_border_clamp GL_OES_texture_buffer "
    "GL_OES_texture_cube_map_array GL_OES_texture_stencil8 GL_OES_texture_storage_multisample_2d_array "
    "GL_OES_texture_view GL_EXT_blend_func_extended GL_EXT_buffer_storage GL_EXT_float_blend "
    "GL_EXT_geometry_point_size GL_EXT_geometry_shader GL_EXT_texture_filter_minmax GL_EXT_texture_sRGB_R8 "
    "GL_EXT_texture_sRGB_RG8 GL_KHR_no_error GL_KHR_texture_compression_astc_sliced_3d GL_OES_EGL_image_external_essl3 "
    "GL_OES_geometry_point_size GL_OES_geometry_shader GL_OES_shader_image_atomic GL_EXT_clear_texture "
    "GL_EXT_clip_cull_distance GL_EXT_disjoint_timer_query GL_EXT_texture_compression_s3tc_srgb "
    "GL_MESA_shader_integer_functions GL_EXT_clip_control GL_EXT_color_buffer_half_float GL_EXT_memory_object "
    "GL_EXT_memory_object_fd GL_EXT_texture_compression_bptc GL_EXT_texture_mirror_clamp_to_edge "
    "GL_KHR_parallel_shader_compile GL_EXT_EGL_image_storage GL_EXT_shader_framebuffer_fetch_non_coherent "
    "GL_EXT_texture_shadow_lod GL_MESA_framebuffer_flip_y GL_EXT_depth_clamp GL_EXT_texture_query_lod GL_MESA_bgra ";

// Gives each test its own Configuration singleton. TearDown destroys it together with FileUtils,
// so settings made by one test cannot reach the next.
class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Start from a fresh object whatever an earlier suite left behind.
        Configuration::destroyInstance();
        // Borrowed from the singleton: the pointer is good until TearDown destroys the instance,
        // and no test deletes it.
        config = Configuration::getInstance();
    }
    void TearDown() override
    {
        Configuration::destroyInstance();
        FileUtils::destroyInstance();
    }
    Configuration* config = nullptr;
};

TEST_F(ConfigurationTest, StartsWithTheBuildSettingsOnly)
{
    EXPECT_EQ(config->getValue("tern.version").asString(), "tern-1.0.0");
    EXPECT_EQ(config->getValue("tern.build_type").asString(), "RELEASE");
    EXPECT_TRUE(config->getValue("tern.compiled_with_gl_state_cache").asBool());
    // The default passed here is true, so a false answer can only come from a stored setting and
    // not from a missing key.
    EXPECT_FALSE(config->getValue("tern.compiled_with_profiler", Value(true)).asBool());

    const Value fps(60);
    // Comparing addresses shows that getValue returns a reference to the caller's default and not
    // a copy. A default therefore has to outlive the use of the result: fps is a named local,
    // while the temporary Value(true) above lives just to the end of its statement.
    EXPECT_EQ(&config->getValue("tern.fps", fps), &fps) << "an unwritten key gives the caller's default";
    // Without a default, a missing key gives a null Value. Asking with a default just before did
    // not store 60 under the key.
    EXPECT_TRUE(config->getValue("tern.fps").isNull());

    // The expected text comes from a ValueMap with the same four entries, so the test does not fix
    // the print format, but an extra or missing build setting makes it fail.
    EXPECT_EQ(config->getInfo(),
              Value(ValueMap{{"tern.version", Value("tern-1.0.0")},
                             {"tern.compiled_with_profiler", Value(false)},
                             {"tern.compiled_with_gl_state_cache", Value(true)},
                             {"tern.build_type", Value("RELEASE")}})
                  .getDescription());

    // Before any GL facts every capability is off.
    EXPECT_EQ(config->getMaxTextureSize(), 0);
    EXPECT_FALSE(config->supportsNPOT());
    EXPECT_FALSE(config->supportsShareableVAO());
    EXPECT_FALSE(config->supportsMapBuffer());
    // The light limit is not a driver fact like the ones above: it is already 1 with no GPU
    // information applied.
    EXPECT_EQ(config->getMaxSupportDirLightInShader(), 1);

    // An ASSERT, because the next line dereferences the event.
    ASSERT_NE(config->getLoadedEvent(), nullptr);
    EXPECT_EQ(config->getLoadedEvent()->getEventName(), "config_file_loaded");

    config->setValue("tern.fps", Value(30));
    // Once the key is written, the stored 30 wins over the default of 60.
    EXPECT_EQ(config->getValue("tern.fps", fps).asInt(), 30);
}

// Hands the driver's facts over as plain data and checks both places they end up: the accessors on
// the configuration and the "gl." settings. The two may differ for the same format, as ETC1 and
// S3TC show.
TEST_F(ConfigurationTest, ParsesMesaCapabilities)
{
    Configuration::GPUInfo info;
    info.vendor = "Mesa/X.org";
    info.renderer = "llvmpipe";
    info.version = "OpenGL ES 3.2 Mesa 22.3.6";
    // One string of names separated by spaces, with a space after the last name too, so the
    // parsing has to cope with a trailing separator.
    info.extensions = kMesaExtensions;
    info.maxTextureSize = 16384;
    info.maxTextureUnits = 96;
    info.maxSamplesAllowed = 4;
    config->applyGPUInfo(info);
    info.extensions.clear(); // the configuration keeps its own copy
    EXPECT_EQ(config->getExtensions(), kMesaExtensions);

    // The list holds GL_OES_vertex_array_object and GL_OES_mapbuffer; both flags were off before
    // applyGPUInfo.
    EXPECT_TRUE(config->supportsShareableVAO());
    EXPECT_TRUE(config->supportsMapBuffer());
    EXPECT_TRUE(config->supportsBGRA8888()) << "Mesa names it GL_EXT_texture_format_BGRA8888";
    EXPECT_TRUE(config->supportsDiscardFramebuffer());
    EXPECT_TRUE(config->supportsOESDepth24());
    EXPECT_TRUE(config->supportsOESPackedDepthStencil());
    EXPECT_TRUE(config->supportsNPOT());
    // No extension in the list names PVRTC or ATITC, so these two stay off.
    EXPECT_FALSE(config->supportsPVRTC());
    EXPECT_FALSE(config->supportsATITC());
    EXPECT_FALSE(config->supportsETC()) << "ETC1 is decoded in software whatever the driver says";
    // False although the list names GL_EXT_texture_compression_s3tc and gl.supports_S3TC below is
    // true. The setting follows the driver's list and the accessor does not, so one cannot be used
    // in place of the other.
    EXPECT_FALSE(config->supportsS3TC());
    EXPECT_EQ(config->getMaxTextureSize(), 16384);
    EXPECT_EQ(config->getMaxTextureUnits(), 96);

    // Each expected Value has the type the setting is stored with: strings for the names, integers
    // for the limits and booleans for the flags.
    const std::pair<const char*, Value> settings[] = {
        {"gl.vendor", Value("Mesa/X.org")},
        {"gl.version", Value("OpenGL ES 3.2 Mesa 22.3.6")},
        {"gl.max_texture_size", Value(16384)},
        {"gl.max_samples_allowed", Value(4)},
        {"gl.supports_ETC1", Value(true)},
        {"gl.supports_S3TC", Value(true)},
        {"gl.supports_PVRTC", Value(false)},
        {"gl.supports_NPOT", Value(true)},
        {"gl.supports_vertex_array_object", Value(true)},
        {"gl.supports_OES_map_buffer", Value(true)},
    };
    // The key is added to the message because the comparison alone would not tell which setting
    // differs.
    for (const auto& [key, value] : settings)
        EXPECT_TRUE(config->getValue(key) == value) << key;

    // A driver without the extensions turns the flags off again.
    config->applyGPUInfo(Configuration::GPUInfo{});
    // Both were true a moment ago, so applying new facts has to recompute every flag from the new
    // list and not just switch further ones on.
    EXPECT_FALSE(config->supportsShareableVAO());
    EXPECT_FALSE(config->supportsMapBuffer());
    // The name from the earlier driver is overwritten with the empty one and not kept.
    EXPECT_TRUE(config->getValue("gl.vendor").asString().empty());
}

TEST_F(ConfigurationTest, OrphansStreamedBuffersOnlyOnGPUs)
{
    // Before any driver is known the buffers are orphaned, as on a GPU.
    EXPECT_TRUE(config->prefersBufferOrphaning());
    // The renderer name alone decides the result. The AMD row contains "LLVM 15.0.6" and still
    // expects true, so a search for "LLVM" would be too wide: it has to be the name llvmpipe, one
    // of Mesa's software rasterizers like softpipe. An empty name counts as a GPU.
    const std::pair<const char*, bool> renderers[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {"softpipe", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", true},
        {"", true},
    };
    for (const auto& [renderer, orphans] : renderers) {
        Configuration::GPUInfo info;
        info.renderer = renderer;
        // The same configuration takes all rows in turn, so each call must replace the previous
        // answer: the Intel row has to turn the flag back on after softpipe turned it off.
        config->applyGPUInfo(info);
        EXPECT_EQ(config->prefersBufferOrphaning(), orphans) << renderer;
    }
}

// A plain TEST without the fixture, since hasExtension is static and works on the two strings
// alone.
TEST(ConfigurationExtensions, MatchesWholeNamesOnly)
{
    // A match must be bounded by a space or the end of the list on both sides. In the fifth row
    // the first hit, at offset 0, is only the start of "GL_OES_depth24_extra", so the search has
    // to go on to the whole name at offset 21. The sixth row matters in practice: the sRGB variant
    // must not stand for the plain S3TC extension.
    const struct {
        const char* list;
        const char* name;
        bool present;
    } cases[] = {
        {"GL_OES_depth24", "GL_OES_depth24", true},
        {"GL_A GL_OES_depth24 GL_B", "GL_OES_depth24", true},
        {"GL_OES_depth24_extra", "GL_OES_depth24", false},
        {"GL_X_GL_OES_depth24", "GL_OES_depth24", false},
        {"GL_OES_depth24_extra GL_OES_depth24", "GL_OES_depth24", true},
        {"GL_EXT_texture_compression_s3tc_srgb", "GL_EXT_texture_compression_s3tc", false},
        {"", "GL_OES_mapbuffer", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Configuration::hasExtension(c.list, c.name), c.present) << c.list;
}

// A settings file needs a "metadata" dictionary with version 1 beside its "data" dictionary. The
// refused files carry the same data as the good one, so only the metadata can explain their
// refusal.
TEST_F(ConfigurationTest, LoadsSettingsFiles)
{
    test::TempDirectory dir;
    // ASSERT_TRUE returns from the enclosing function, so the lambda must return void, and a
    // failure leaves the lambda but not the test.
    auto writeSettings = [&](const char* name, ValueMap root) {
        std::string xml;
        ASSERT_TRUE(valueToPropertyList(Value(std::move(root)), xml));
        dir.write(name, xml);
    };
    const ValueMap data{{"tern.fps", Value(30)}, {"tern.display_fps", Value(true)}};
    writeSettings("good.plist", {{"metadata", Value(ValueMap{{"version", Value(1)}})}, {"data", Value(data)}});
    // Differs from good.plist in the version number alone.
    writeSettings("future.plist", {{"metadata", Value(ValueMap{{"version", Value(2)}})}, {"data", Value(data)}});
    writeSettings("bare.plist", {{"data", Value(data)}});

    EXPECT_FALSE(config->loadConfigFile(dir / "future.plist"));
    EXPECT_FALSE(config->loadConfigFile(dir / "bare.plist"));
    EXPECT_FALSE(config->loadConfigFile(dir / "missing.plist"));
    // Checked before the good file is loaded: a refused file must leave nothing behind, not even
    // the entries of its valid "data" part.
    EXPECT_TRUE(config->getValue("tern.fps").isNull());

    // Stops the test on failure, as the checks below depend on the loaded values.
    ASSERT_TRUE(config->loadConfigFile(dir / "good.plist"));
    EXPECT_EQ(config->getValue("tern.fps").asInt(), 30);
    EXPECT_TRUE(config->getValue("tern.display_fps").asBool());
    // Still present, so loading adds to the existing settings and does not replace them.
    EXPECT_EQ(config->getValue("tern.build_type").asString(), "RELEASE");
}

} // namespace
} // namespace tern
