ardour {
	["type"] = "dsp",
	name = "TF Test Pluck",
	category = "Utility",
	license = "MIT",
	author = "Tallowfen tests",
	description = "A decaying 110 Hz tone every half second, from the transport position, so every render of a session gets the same input"
}

function dsp_ioconfig ()
	return { [1] = { audio_in = 1, audio_out = 1 } }
end

function dsp_run (ins, outs, n_samples)
	local out = outs[1]:array ()
	local rolling = Session:transport_rolling ()
	local start = Session:transport_sample ()
	for i = 1, n_samples do
		if rolling then
			local k = (start + i - 1) % 24000
			out[i] = 0.3 * math.exp (-k / 6000) * math.sin (2 * math.pi * 110 * k / 48000)
		else
			out[i] = 0
		end
	end
end
