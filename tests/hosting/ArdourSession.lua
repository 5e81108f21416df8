-- Run by ardour-lua (ArdourSessionTest.sh): `save DIR` makes a session in DIR with one stereo track
-- holding Kelvorn, sets some of its controls and saves; `reopen DIR` opens that session, lets it
-- run, prints every control and saves it again. Prints "control ID VALUE" lines for the caller.
local mode, dir = arg[1], arg[2]
local format = ARDOUR.PluginType.VST3

-- Ardour's control numbers: the plug-in's parameters in their order.
local controls = { ENABLE = 0, GAIN = 6, LEVEL = 9, BASS = 10, TREBLE = 13, AMPT = 4, AMP = 14, CAB = 15, BLENDL = 17 }
-- TUBE and 8x10 SVT on the amp switch's default position, and some knobs.
local chosen = { { "AMP", 0.75 }, { "CAB", 5 / 7 }, { "GAIN", 0.7 }, { "BASS", 0.3 }, { "TREBLE", 0.6 }, { "BLENDL", 0.8 } }

local function kelvorn ()
	for route in Session:get_routes ():iter () do
		local i = 0
		while true do
			local processor = route:nth_plugin (i)
			if processor:isnil () then break end
			if processor:display_name () == "Kelvorn" then return processor:to_insert () end
			i = i + 1
		end
	end
	print ("error: no Kelvorn in the session")
	quit ()
end

AudioEngine:set_backend ("None (Dummy)", "", "")

if mode == "save" then
	assert (create_session (dir, "kelvorn", 48000), "session not created")
	local track = Session:new_audio_track (2, 2, nil, 1, "Bass", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	local processor = ARDOUR.LuaAPI.new_plugin (Session, "Kelvorn", format, "")
	if processor:isnil () then
		print ("error: Ardour does not list Kelvorn")
		quit ()
	end
	track:add_processor_by_index (processor, 0, nil, true)
	for _, pair in ipairs (chosen) do
		ARDOUR.LuaAPI.set_plugin_insert_param (processor:to_insert (), controls[pair[1]], pair[2])
	end
	sleep (2) -- the changes reach the plug-in in the next process cycles
	Session:save_state ("", false, false, false, false, false)
	print ("saved")
else
	assert (load_session (dir, "kelvorn"), "session not loaded")
	-- What a host does after a reopen arrives in the process cycles and the plug-in's timers.
	sleep (2)
	local insert = kelvorn ()
	for id, index in pairs (controls) do
		print (string.format ("control %s %.9g", id, ARDOUR.LuaAPI.get_plugin_insert_param (insert, index)))
	end
	Session:save_state ("", false, false, false, false, false)
end
close_session ()
