-- One session of Ardour 7 around the plug-in, driven by check-exports.
-- VUVEZED_STEP=record: makes the session in VUVEZED_SESSION with one stereo
--   track (the Dummy backend's sine sweep recorded on it, region fades off,
--   the region moved VUVEZED_LEAD samples from the start) and the plug-in
--   (VUVEZED_FORMAT lv2 or vst3) at Quality "Standard (2x)" and Offline
--   Quality "Clean (8x)", then saves it.
-- VUVEZED_STEP=export: loads it and exports it three times to VUVEZED_OUT/1..3
--   (export pre-roll 0), playing it in real time between the exports. Nothing
--   is saved after an export (Ardour 7 may crash in a save that follows one).

local step = os.getenv ("VUVEZED_STEP")
local dir = os.getenv ("VUVEZED_SESSION")
local format = os.getenv ("VUVEZED_FORMAT")
local out = os.getenv ("VUVEZED_OUT")
local lead = tonumber (os.getenv ("VUVEZED_LEAD") or "0")
local name = "exports"

-- The settings, as the render repeats them: desk, drive, Drift, Quality, Offline Quality.
local plain = { desk = 3, drive = 12, drift = 0, quality = 0, render_quality = 3 }

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
assert (backend, "no Dummy backend")
backend:set_device_name ("Sine Sweep")

function wait_for (seconds)
    ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
end

function roll_for (seconds)
    Session:request_locate (0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
    wait_for (0.5)
    Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
    wait_for (seconds)
    Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
    wait_for (0.5)
end

function the_track ()
    for route in Session:get_routes ():iter () do
        if not route:to_track ():isnil () then
            return route:to_track ()
        end
    end
    return nil
end

-- LV2: the plug-in's properties, plain values; VST3: its parameters by name, normalised.
function set_parameters (proc)
    if format == "lv2" then
        local auto = proc:to_automatable ()
        for param in auto:all_automatable_params ():iter () do
            local control = auto:automation_control (param, false)
            local id = control:name ():match (":([%w_]+)$")
            if id ~= nil and plain[id] ~= nil then
                control:set_value (plain[id], PBD.GroupControlDisposition.NoGroup)
                print ("set", id, plain[id])
            end
        end
    else
        local normalised = { ["Desk"] = plain.desk / 5, ["Drive"] = (plain.drive + 12) / 36, ["Drift"] = plain.drift / 100,
                             ["Quality"] = plain.quality / 2, ["Offline Quality"] = plain.render_quality / 3 }
        local plug = proc:to_insert ():plugin (0)
        local control = 0
        for j = 0, plug:parameter_count () - 1 do
            if plug:parameter_is_control (j) and plug:parameter_is_input (j) then
                local value = normalised[plug:parameter_label (j)]
                if value ~= nil then
                    ARDOUR.LuaAPI.set_processor_param (proc, control, value)
                    print ("set", plug:parameter_label (j), value)
                end
                control = control + 1
            end
        end
    end
end

if step == "record" then
    assert (create_session (dir, name, 48000), "no session")
    local list = Session:new_audio_track (2, 2, nil, 1, "sweep", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
    local track = list:front ()
    track:input ():disconnect_all (nil)
    -- The backend's capture ports, where the sweep comes in.
    local ports, found = {}, C.StringVector ()
    AudioEngine:get_physical_inputs (ARDOUR.DataType ("audio"), found, 0, 0)
    for p in found:iter () do
        ports[#ports + 1] = p
    end
    track:input ():audio (0):connect (ports[1])
    track:input ():audio (1):connect (ports[2] or ports[1])
    print ("recording from", ports[1], ports[2])

    local proc = ARDOUR.LuaAPI.new_plugin (Session, format == "lv2" and "http://tamsel.dev/plugins/vuvezed" or "TAMSEL Vuvezed",
                                           format == "lv2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3, "")
    assert (not proc:isnil (), "the plug-in did not load")
    assert (track:add_processor_by_index (proc, 0, nil, true) == 0, "the plug-in was not added")
    set_parameters (proc)

    track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
    Session:maybe_enable_record (false)
    roll_for (3.0)
    Session:disable_record (false, false)
    track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
    for region in track:playlist ():region_list ():iter () do
        local audio = region:to_audioregion ()
        audio:set_fade_in_active (false)
        audio:set_fade_out_active (false)
        region:set_position (Temporal.timepos_t (lead))
        print ("region", region:position ():samples (), region:length ():samples ())
    end
    Session:save_state ("", false, false, false, false, false)
    close_session ()
elseif step == "export" then
    assert (load_session (dir, name), "no session")
    ARDOUR.config ():set_export_preroll (0)
    -- The disk's fade in at the start of playback would shape the plug-in's input.
    Session:cfg ():set_use_transport_fades (false)
    local track = the_track ()
    -- From the session's start to the region's end.
    local first, last = 0, 0
    for region in track:playlist ():region_list ():iter () do
        last = region:position ():samples () + region:length ():samples ()
    end
    local proc = track:nth_plugin (0)
    print ("latency", proc:signal_latency ())
    for k = 1, 3 do
        if k > 1 then
            roll_for (2.0) -- the session played in real time between exports
        end
        local ex = Session:simple_export ()
        ex:set_folder (out .. "/" .. k)
        ex:set_name ("export")
        ex:set_range (first, last)
        assert (ex:set_preset ("b1280899-0459-4aef-9dc9-7e2277fa6d32"), "no export preset")
        assert (ex:check_outputs (), "nothing to export")
        assert (ex:run_export (), "the export failed")
        print ("exported", k, "latency", proc:signal_latency ())
    end
    close_session ()
end
